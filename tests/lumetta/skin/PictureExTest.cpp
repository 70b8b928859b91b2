// GIF frames decoded with their place, delay and disposal; the animation's
// steps; damaged files; the animation thread stopping with the control.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "SkinTestSupport.h"
#include "lumetta/skin/PictureEx.h"

namespace {

using testing_support::kWaitMs;
using testing_support::WaitFor;

using skin::CPictureEx;

// Palette of the fixtures: 0 transparent black, 1 red, 2 blue, 3 green.
constexpr QRgb kRed = 0xFFFF0000;
// Opaque ARGB values the decoder must produce for palette entries 1 to 3.
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

// One frame for MakeGif: its rectangle on the logical screen, one palette index filling every
// pixel, and the delay and disposal for its graphics control extension.
struct FrameSpec {
    QRect area;
    int colour;  // palette index filling the frame
    int delay;
    int disposal;
};

// giflib output callback: UserData is the QByteArray given to EGifOpen, and each block is appended
// whole, so the full length is reported written.
int WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// Writes a GIF with giflib's own encoder.
QByteArray MakeGif(QSize screen, const std::vector<FrameSpec>& frames) {
    // Writes a GIF89 with a four-colour global map and, for each frame, a graphics control
    // extension before its image descriptor, followed by rows of the single colour.
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
    EXPECT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 2, 0, map);
    for (const FrameSpec& f : frames) {
        // Fields in order: disposal mode, user-input flag, delay, transparent index, so index 0 is
        // the transparent colour in every frame.
        GraphicsControlBlock control{f.disposal, false, f.delay, 0};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        // No local colour map and no interlacing, so the rows go out top to bottom with the global
        // map.
        EGifPutImageDesc(gif, f.area.x(), f.area.y(), f.area.width(), f.area.height(), false,
                         nullptr);
        std::vector<GifPixelType> row(static_cast<size_t>(f.area.width()),
                                      static_cast<GifPixelType>(f.colour));
        for (int y = 0; y < f.area.height(); ++y) {
            EGifPutLine(gif, row.data(), f.area.width());
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

const std::vector<FrameSpec> kThreeFrames = {
    {QRect(0, 0, 8, 8), 1, 2, 1},   // red background, kept
    {QRect(2, 2, 4, 4), 2, 50, 3},  // blue square, restored to what was under it
    {QRect(4, 0, 4, 4), 3, 7, 2},   // green corner, cleared afterwards
};

TEST(PictureEx, DelayOfAFrame) {
    struct Case {
        int delay, ms;
    };
    // The cases read the delay as hundredths of a second (5 gives 50 ms, 50 gives 500 ms), with
    // every delay of 4 or less, 0 included, raised to 100 ms.
    for (const Case& c :
         {Case{0, 100}, Case{2, 100}, Case{4, 100}, Case{5, 50}, Case{15, 150}, Case{50, 500}}) {
        EXPECT_EQ(CPictureEx::FrameDelayMs(c.delay), c.ms) << c.delay;
    }
}

TEST(PictureEx, DecodesPlaceSizeDelayAndDisposal) {
    const skin::GifAnimation animation = skin::DecodeGif(MakeGif(QSize(8, 8), kThreeFrames));
    EXPECT_EQ(animation.screen, QSize(8, 8));
    ASSERT_EQ(animation.frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const skin::GifFrame& frame = animation.frames[i];
        EXPECT_EQ(QRect(frame.position, frame.image.size()), kThreeFrames[i].area) << i;
        EXPECT_EQ(frame.delay, kThreeFrames[i].delay) << i;
        EXPECT_EQ(frame.disposal, kThreeFrames[i].disposal) << i;
    }
    // Frame images hold only their own rectangle, so pixel (0, 0) of frame 1 is the blue square's
    // corner, not the screen origin.
    EXPECT_EQ(animation.frames[1].image.pixel(0, 0), kBlue);
}

TEST(PictureEx, StepsComposeAndDisposeTheFrames) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromData(MakeGif(QSize(8, 8), kThreeFrames)));
    picture.DrawFrame(0);
    // (3, 3) lies under both the red background and the blue square, (5, 1) under the green
    // corner, and (1, 6) only under the red.
    EXPECT_EQ(picture.Canvas().pixel(3, 3), kRed);
    picture.DisposeFrame(0);
    EXPECT_EQ(picture.Canvas().pixel(3, 3), kRed);  // disposal 1 keeps it

    picture.DrawFrame(1);
    EXPECT_EQ(picture.Canvas().pixel(3, 3), kBlue);
    picture.DisposeFrame(1);
    EXPECT_EQ(picture.Canvas().pixel(3, 3), kRed);  // disposal 3 restores what was under it

    picture.DrawFrame(2);
    EXPECT_EQ(picture.Canvas().pixel(5, 1), kGreen);
    picture.DisposeFrame(2);
    EXPECT_EQ(qAlpha(picture.Canvas().pixel(5, 1)), 0);  // disposal 2 clears its area
    // Clearing under disposal 2 reaches only the frame's own area, so red outside it survives.
    EXPECT_EQ(picture.Canvas().pixel(1, 6), kRed);

    // ClearCanvas makes the whole canvas transparent.
    picture.ClearCanvas();
    EXPECT_EQ(qAlpha(picture.Canvas().pixel(1, 6)), 0);
}

TEST(PictureEx, CutFilesGiveTheFramesThatWereComplete) {
    const QByteArray whole = MakeGif(QSize(8, 8), kThreeFrames);
    ASSERT_EQ(skin::DecodeGif(whole).frames.size(), 3);
    int previous = 0;
    // Every prefix from zero bytes to the whole file is decoded; the frame count must never fall
    // as more bytes are read.
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        const int frames = static_cast<int>(skin::DecodeGif(whole.left(length)).frames.size());
        EXPECT_GE(frames, previous) << length;  // never more lost by reading further
        previous = frames;
    }
    // Cut inside the last frame's pixels: the first two remain.
    EXPECT_EQ(skin::DecodeGif(whole.left(whole.size() - 6)).frames.size(), 2);
}

// One animation decodes to at most kMaxGifFrames frames and kMaxGifPixels
// pixels in all; past either it is refused whole, so a small file cannot
// make the control allocate gigabytes.
TEST(PictureEx, AnimationsOverTheBudgetAreRefusedWhole) {
    // Four 4096 x 2048 frames fill the pixel budget exactly, so adding one 1 x 1 frame passes it
    // by one pixel; kMaxGifFrames tiny frames pass, and one more refuses the file.
    const int big = 4096 * 2048;  // a quarter of the pixel budget
    ASSERT_EQ(4LL * big, skin::kMaxGifPixels);
    const FrameSpec tiny{QRect(0, 0, 1, 1), 1, 0, 1};
    const FrameSpec quarter{QRect(0, 0, 4096, 2048), 2, 0, 1};
    struct Case {
        const char* what;
        std::vector<FrameSpec> frames;
        int decoded;
    } cases[] = {
        {"frames up to the limit", std::vector<FrameSpec>(skin::kMaxGifFrames, tiny),
         skin::kMaxGifFrames},
        {"one frame too many", std::vector<FrameSpec>(skin::kMaxGifFrames + 1, tiny), 0},
        {"pixels up to the limit", std::vector<FrameSpec>(4, quarter), 4},
        {"one pixel too many", {quarter, quarter, tiny, quarter, quarter}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const skin::GifAnimation animation = skin::DecodeGif(MakeGif(QSize(4096, 2048), c.frames));
        EXPECT_EQ(animation.frames.size(), c.decoded);
        long long pixels = 0;
        for (const skin::GifFrame& frame : animation.frames) {
            pixels += static_cast<long long>(frame.image.width()) * frame.image.height();
        }
        // Whatever is kept must stay within the pixel budget.
        EXPECT_LE(pixels, skin::kMaxGifPixels);
    }
}

TEST(PictureEx, MissingOrCorruptFilesDrawNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString corrupt = WriteFile(dir.filePath(QStringLiteral("bad.gif")),
                                      QByteArray("GIF89a\xff\xff\xff\xff garbage follows"));
    // A missing file, an undecodable one and an empty path must all fail to load, draw nothing,
    // start no animation and leave the canvas null; repaint is then run with nothing loaded.
    for (const QString& file : {dir.filePath(QStringLiteral("missing.gif")), corrupt, QString()}) {
        CPictureEx picture;
        picture.resize(20, 20);
        EXPECT_FALSE(picture.Load(file)) << file.toStdString();
        EXPECT_FALSE(picture.Draw());
        EXPECT_FALSE(picture.IsAnimating());
        EXPECT_TRUE(picture.Canvas().isNull());
        picture.repaint();
    }
}

TEST(PictureEx, RefusesAScreenTooLargeToDraw) {
    CPictureEx picture;
    // A 60000 x 60000 logical screen is refused although its only frame is 2 x 2, so the screen
    // size is checked, not just the frames.
    EXPECT_FALSE(
        picture.LoadFromData(MakeGif(QSize(60000, 60000), {{QRect(0, 0, 2, 2), 1, 0, 0}})));
    EXPECT_FALSE(picture.Draw());
}

TEST(PictureEx, TheRecordingIndicatorIsBuiltIn) {
    CPictureEx picture;
    // The built-in indicator is a 20 x 20 animation of more than one frame; id 141 must be
    // refused.
    ASSERT_TRUE(picture.LoadFromResource(CPictureEx::kRecordingIndicator));
    EXPECT_EQ(picture.Animation().screen, QSize(20, 20));
    EXPECT_GT(picture.Animation().frames.size(), 1);
    EXPECT_FALSE(picture.LoadFromResource(141));
}

TEST(PictureEx, SingleFrameIsDrawnOnceWithoutAThread) {
    CPictureEx picture;
    ASSERT_TRUE(picture.LoadFromData(MakeGif(QSize(4, 4), {{QRect(0, 0, 4, 4), 2, 0, 0}})));
    // With one frame, Draw paints it on the canvas and starts no animation.
    EXPECT_TRUE(picture.Draw());
    EXPECT_FALSE(picture.IsAnimating());
    EXPECT_EQ(picture.Canvas().pixel(1, 1), kBlue);
}

TEST(PictureEx, AnimationThreadRunsAndStopsWithTheControl) {
    RecordingParent parent;
    auto picture = std::make_unique<CPictureEx>(&parent);
    picture->setGeometry(5, 5, 16, 16);
    parent.show();
    // Two short frames: the thread moves from the red to the blue one.
    ASSERT_TRUE(picture->LoadFromData(
        MakeGif(QSize(4, 4), {{QRect(0, 0, 4, 4), 1, 1, 1}, {QRect(0, 0, 4, 4), 2, 1, 1}})));
    ASSERT_TRUE(picture->Draw());
    EXPECT_TRUE(picture->IsAnimating());
    EXPECT_TRUE(WaitFor([&] { return picture->Canvas().pixel(0, 0) == kBlue; }));
    EXPECT_TRUE(WaitFor([&] { return picture->Canvas().pixel(0, 0) == kRed; }));
    picture->Stop();
    EXPECT_FALSE(picture->IsAnimating());
    // After Stop, Draw must be able to start the animation again, so the destruction below happens
    // while it runs.
    ASSERT_TRUE(picture->Draw());
    picture.reset();  // destroyed while animating: the thread is stopped first
    QCoreApplication::processEvents();
}

TEST(PictureEx, UnLoadStopsTheAnimationAndShowsTheBackgroundUntilLoadedAgain) {
    RecordingParent parent;
    QImage background(parent.size(), QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(0x20, 0x40, 0x60));
    auto* picture = new CPictureEx(&parent);
    picture->setGeometry(10, 10, 20, 20);
    picture->SetBackground(background);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, kWaitMs));
    // The slice of the parent's background under the control, in the same format as the grab, is
    // what an empty control must show.
    const QImage under =
        background.copy(picture->geometry()).convertToFormat(QImage::Format_ARGB32);
    auto shown = [&] { return picture->grab().toImage().convertToFormat(QImage::Format_ARGB32); };

    // Two rounds show the control loads and animates again after UnLoad.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(picture->LoadFromResource(CPictureEx::kRecordingIndicator)) << round;
        ASSERT_TRUE(picture->Draw());
        EXPECT_TRUE(picture->IsAnimating());
        EXPECT_NE(shown(), under) << round;

        picture->UnLoad();
        EXPECT_FALSE(picture->IsAnimating()) << round;
        EXPECT_TRUE(picture->Canvas().isNull());
        EXPECT_EQ(shown(), under) << round;
        EXPECT_FALSE(picture->Draw());  // nothing to draw until loaded again
        EXPECT_FALSE(picture->IsAnimating());
    }
    picture->UnLoad();  // twice is harmless
    EXPECT_EQ(shown(), under);
}

}  // namespace
