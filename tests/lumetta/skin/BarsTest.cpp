// The progress bar's step and reset, and the slider's done part and what it
// tells its parent.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "SkinTestSupport.h"
#include "lumetta/skin/ProgressbarEX.h"
#include "lumetta/skin/SliderControl.h"
#include "platform/ui/Controls.h"

namespace {

using testing_support::kWaitMs;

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

// Codes and positions of WM_HSCROLL messages, in order.
using Moves = std::vector<std::pair<ui::UINT, int>>;

// The video position slider of the review window on a parent that records
// what the slider tells it, and where the slider stood at that moment.
class SliderOnParent : public ::testing::Test {
protected:
    static constexpr int kId = 1043;

    struct Scroll {
        ui::UINT code;
        int position;  // as the message carries it
        int id;        // of the control the message names
        int standing;  // the slider's own position while the parent handles it
    };

    void SetUp() override {
        m_slider = new skin::CSliderControl(&m_parent);
        ui::SetControlId(m_slider, kId);
        m_slider->setGeometry(10, 10, 300, 24);  // a channel wider than 200 pixels
        m_slider->SetRange(0, 100);
        m_parent.onMessage = [this](const RecordingParent::Message& m) {
            if (m.message == ui::WM_HSCROLL) {
                m_scrolls.push_back({ui::LOWORD(m.wParam), static_cast<int>(ui::HIWORD(m.wParam)),
                                     ui::ControlId(reinterpret_cast<QWidget*>(m.lParam)),
                                     m_slider->GetPos()});
            }
        };
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent, kWaitMs));
    }

    // Codes and positions of what the parent heard, checking that every
    // message named the slider and carried the position it stood at.
    Moves Heard() const {
        Moves heard;
        for (const Scroll& s : m_scrolls) {
            EXPECT_EQ(s.id, kId);
            EXPECT_EQ(s.position, s.standing);
            heard.emplace_back(s.code, s.position);
        }
        return heard;
    }

    // The point of the channel at `percent` of its width.
    QPoint At(int percent) const {
        const QRect channel = m_slider->ChannelRect();
        return QPoint(channel.left() + channel.width() * percent / 100, channel.center().y());
    }

    RecordingParent m_parent;
    skin::CSliderControl* m_slider = nullptr;
    std::vector<Scroll> m_scrolls;
};

TEST_F(SliderOnParent, DraggingTheThumbTracksAndReleasingItEndsTheMove) {
    QTest::mousePress(m_slider, Qt::LeftButton, {}, At(25));
    QTest::mouseMove(m_slider, At(60));
    QTest::mouseMove(m_slider, At(75));
    EXPECT_EQ(Heard(),
              (Moves{{ui::TB_THUMBTRACK, 25}, {ui::TB_THUMBTRACK, 60}, {ui::TB_THUMBTRACK, 75}}));
    m_scrolls.clear();
    QTest::mouseRelease(m_slider, Qt::LeftButton, {}, At(75));
    EXPECT_EQ(Heard(), (Moves{{ui::TB_THUMBPOSITION, 75}, {ui::TB_ENDTRACK, 75}}));
    EXPECT_EQ(m_slider->GetPos(), 75);

    // Moving the mouse with the button up tells nothing.
    m_scrolls.clear();
    QTest::mouseMove(m_slider, At(40));
    EXPECT_TRUE(m_scrolls.empty());
}

TEST_F(SliderOnParent, KeysAndTheWheelMoveItAndEndTheMoveAtOnce) {
    auto key = [this](Qt::Key k) { return [this, k] { QTest::keyClick(m_slider, k); }; };
    auto wheel = [this](int delta) {
        return [this, delta] {
            QWheelEvent turn(QPointF(20, 12), m_slider->mapToGlobal(QPointF(20, 12)), QPoint(),
                             QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                             false);
            QCoreApplication::sendEvent(m_slider, &turn);
        };
    };
    auto held = [this] {
        // A key held down repeats its press and release; one end at the last.
        for (const bool repeat : {true, true, false}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), false);
            QCoreApplication::sendEvent(m_slider, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
            QCoreApplication::sendEvent(m_slider, &release);
        }
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        Moves heard;
    };
    // From 50 of 0..100; a page is 10 and a wheel notch 3 steps.
    const Case cases[] = {
        {"right", key(Qt::Key_Right), {{ui::TB_LINEDOWN, 51}, {ui::TB_ENDTRACK, 51}}},
        {"left", key(Qt::Key_Left), {{ui::TB_LINEUP, 49}, {ui::TB_ENDTRACK, 49}}},
        {"page up", key(Qt::Key_PageUp), {{ui::TB_PAGEDOWN, 60}, {ui::TB_ENDTRACK, 60}}},
        {"page down", key(Qt::Key_PageDown), {{ui::TB_PAGEUP, 40}, {ui::TB_ENDTRACK, 40}}},
        {"home", key(Qt::Key_Home), {{ui::TB_TOP, 0}, {ui::TB_ENDTRACK, 0}}},
        {"end", key(Qt::Key_End), {{ui::TB_BOTTOM, 100}, {ui::TB_ENDTRACK, 100}}},
        {"held",
         held,
         {{ui::TB_LINEDOWN, 51},
          {ui::TB_LINEDOWN, 52},
          {ui::TB_LINEDOWN, 53},
          {ui::TB_ENDTRACK, 53}}},
        {"wheel up", wheel(120), {{ui::TB_LINEDOWN, 53}, {ui::TB_ENDTRACK, 53}}},
        {"wheel down", wheel(-120), {{ui::TB_LINEUP, 47}, {ui::TB_ENDTRACK, 47}}},
        {"a letter", key(Qt::Key_A), {}},
    };
    for (const Case& c : cases) {
        m_slider->SetPos(50);
        m_scrolls.clear();
        c.act();
        EXPECT_EQ(Heard(), c.heard) << c.what;
    }
}

TEST_F(SliderOnParent, APositionSetByTheProgramIsNotReported) {
    m_slider->SetPos(30);
    m_slider->SetRange(0, 20);
    EXPECT_TRUE(m_scrolls.empty());
}

}  // namespace
