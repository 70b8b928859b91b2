// The progress bar's step and reset, and the slider's done part.

#include <gtest/gtest.h>

#include "lumetta/skin/ProgressbarEX.h"
#include "lumetta/skin/SliderControl.h"

namespace {

TEST(ProgressbarEX, StepWrapsAndResetGoesToZero) {
    struct Case {
        int min, max, step, start, after, previous;
    };
    const Case cases[] = {
        {0, 100, 10, 0, 10, 0},
        {0, 100, 10, 95, 5, 95},  // past the end it starts again
        {0, 100, 10, 100, 10, 100},
        {0, 60, 25, 50, 15, 50},
    };
    for (const Case& c : cases) {
        skin::CProgressbarEX bar;
        bar.SetRange(c.min, c.max);
        bar.SetStep(c.step);
        bar.SetPos(c.start);
        EXPECT_EQ(bar.Step(), c.previous);
        EXPECT_EQ(bar.GetPos(), c.after) << c.start;
        EXPECT_EQ(bar.PreviousPos(), c.previous);
        bar.Reset();
        EXPECT_EQ(bar.GetPos(), 0);
    }
}

TEST(SliderControl, DonePartFollowsThePosition) {
    skin::CSliderControl slider;
    slider.resize(210, 24);
    const int channel = slider.ChannelRect().width();
    struct Case {
        int min, max, pos, percent;
    };
    const Case cases[] = {{0, 100, 0, 0}, {0, 100, 50, 50}, {0, 100, 100, 100}, {10, 20, 15, 50},
                          {0, 3, 1, 33},  {0, 0, 0, 0},     {0, 100, 150, 100}};
    for (const Case& c : cases) {
        slider.SetRange(c.min, c.max);
        slider.SetPos(c.pos);
        EXPECT_EQ(slider.DoneWidth(), channel * c.percent / 100)
            << c.min << "-" << c.max << " at " << c.pos;
    }
}

}  // namespace
