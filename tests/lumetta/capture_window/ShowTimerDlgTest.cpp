/*
 * Tests the countdown dialog: its window shape taken from a picture's pixels, the three pictures
 * shown one per tick, the ways it ends, a missing picture folder, and the shipped pictures'
 * outline. Each test builds a Countdown over a shown parent and drives the running modal loop
 * through the modal hook.
 */
#include "lumetta/capture_window/ShowTimerDlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

namespace {

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlue = 0xff2040c0;

// The countdown over a parent window, with the modal hook cleared afterwards.
struct Countdown {
    // parent is declared before dialog, so it already exists when its address is handed to the
    // dialog, and it outlives the dialog on destruction.
    explicit Countdown(const QString& folder) : dialog(folder, &parent) {
        parent.setGeometry(100, 80, 600, 400);
        parent.show();
    }
    // Hooks capture a test's locals by reference, so clearing the hook here keeps a later modal
    // loop from calling into a finished test.
    ~Countdown() { ui::SetModalHook({}); }

    QWidget parent;
    CShowTimerDlg dialog;
};

QImage Picture(int width, int height, QRgb fill) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

TEST(ShowTimerShape, TheShapeIsEveryRunOfPixelsThatIsNotOpaqueWhite) {
    // 5 x 3: row 0 two runs, row 1 all white, row 2 one run that includes a
    // white pixel that is not fully opaque and a transparent one.
    QImage bitmap = Picture(5, 3, kWhite);
    bitmap.setPixel(0, 0, kBlue);
    bitmap.setPixel(1, 0, kBlue);
    bitmap.setPixel(3, 0, kBlue);
    // Only exact opaque white is left out. Alpha 254, a fully transparent pixel and red 254 all
    // count, so x 1 to 3 of row 2 form one run of width 3.
    bitmap.setPixel(1, 2, qRgba(255, 255, 255, 254));
    bitmap.setPixel(2, 2, qRgba(0, 0, 0, 0));
    bitmap.setPixel(3, 2, qRgba(254, 255, 255, 255));

    QRegion expected;
    expected += QRect(0, 0, 2, 1);
    expected += QRect(3, 0, 1, 1);
    expected += QRect(1, 2, 3, 1);
    EXPECT_EQ(CShowTimerDlg::ShapeOf(bitmap), expected);
    EXPECT_TRUE(CShowTimerDlg::ShapeOf(Picture(4, 4, kWhite)).isEmpty());
}

class ShowTimerDlgTest : public testing::Test {
protected:
    void Write(const char* name, const QImage& picture) {
        ASSERT_TRUE(picture.save(images.path() + u'/' + QLatin1String(name)));
    }

    QTemporaryDir images;
};

TEST_F(ShowTimerDlgTest, EachTickShowsTheNextPictureAndTheThirdEndsWithOk) {
    // Each picture blue in a different place, so the shape tells which is up.
    QImage three = Picture(20, 20, kWhite), two = Picture(20, 20, kWhite);
    // new3 is blue in its left half, new2 in its right half and new1 all over, so the mask at the
    // two probe points tells pictures 0, 1 and 2 apart.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            three.setPixel(x, y, kBlue);
            two.setPixel(x + 10, y, kBlue);
        }
    }
    Write("new3.png", three);
    Write("new2.png", two);
    Write("new1.png", Picture(20, 20, kBlue));

    // The ticks are given by the test, one by one, through the timer's handler.
    Countdown countdown(images.path());
    // An hour-long interval keeps the dialog's own timer from firing, so only the three Tick calls
    // below advance it.
    countdown.dialog.SetTickInterval(3600 * 1000);
    const QSize size = ui::DluSize(CShowTimerDlg::kWidthDlu, CShowTimerDlg::kHeightDlu);
    // Probe points two pixels in from each side, halfway down the expected dialog size.
    const QPoint left(2, size.height() / 2), right(size.width() - 3, size.height() / 2);
    struct Seen {
        int picture;
        bool left, right;
    };
    std::vector<Seen> seen;
    ui::SetModalHook([&](ui::Window&) {
        CShowTimerDlg& dialog = countdown.dialog;
        EXPECT_TRUE(dialog.HasTimer(CShowTimerDlg::kTimerId));
        // The dialog must be centred over its parent to within two pixels of Manhattan distance.
        EXPECT_LE((dialog.frameGeometry().center() - countdown.parent.frameGeometry().center())
                      .manhattanLength(),
                  2);
        for (int tick = 0; tick < 3; ++tick) {
            seen.push_back({dialog.CurrentPicture(), dialog.mask().contains(left),
                            dialog.mask().contains(right)});
            // The third Tick is expected to end the dialog with IDOK, which RunModal then returns.
            dialog.Tick();
        }
    });

    EXPECT_EQ(countdown.dialog.RunModal(), ui::IDOK);
    EXPECT_EQ(countdown.dialog.size(), size);
    EXPECT_FALSE(countdown.dialog.HasTimer(CShowTimerDlg::kTimerId));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].picture, 0);
    EXPECT_TRUE(seen[0].left && !seen[0].right);
    EXPECT_EQ(seen[1].picture, 1);
    EXPECT_TRUE(!seen[1].left && seen[1].right);
    EXPECT_EQ(seen[2].picture, 2);
    EXPECT_TRUE(seen[2].left && seen[2].right);
}

TEST_F(ShowTimerDlgTest, ItsOwnTimerEndsItWithOk) {
    Write("new3.png", Picture(8, 8, kBlue));
    Countdown countdown(images.path());
    // A 10 ms tick lets the dialog run its three ticks itself. CurrentPicture then stands at 3,
    // one past the last index, even though only new3 exists.
    countdown.dialog.SetTickInterval(10);
    EXPECT_EQ(countdown.dialog.RunModal(), ui::IDOK);
    EXPECT_EQ(countdown.dialog.CurrentPicture(), 3);
}

TEST_F(ShowTimerDlgTest, EndDialogFromOutsideEndsItAtOnce) {
    Write("new3.png", Picture(8, 8, kBlue));
    Countdown countdown(images.path());  // the real one-second tick
    // The hook runs before the first one-second tick can fire, so the dialog ends with IDCANCEL
    // while still on picture 0.
    ui::SetModalHook([&](ui::Window&) { countdown.dialog.EndDialog(ui::IDCANCEL); });
    EXPECT_EQ(countdown.dialog.RunModal(), ui::IDCANCEL);
    EXPECT_EQ(countdown.dialog.CurrentPicture(), 0);
}

TEST_F(ShowTimerDlgTest, MissingPicturesStillCountDown) {
    // With a folder that does not exist, no picture loads, yet the count still reaches 3 and ends
    // with IDOK.
    Countdown countdown(images.path() + "/missing");
    countdown.dialog.SetTickInterval(5);
    EXPECT_EQ(countdown.dialog.RunModal(), ui::IDOK);
    EXPECT_EQ(countdown.dialog.CurrentPicture(), 3);
}

TEST_F(ShowTimerDlgTest, TheShippedPicturesShapeARoundWindow) {
    Countdown countdown(QStringLiteral(LUMETTA_DATA_DIR "/Images"));
    QRegion shape;
    ui::SetModalHook([&](ui::Window&) {
        shape = countdown.dialog.mask();
        countdown.dialog.EndDialog(ui::IDCANCEL);
    });
    countdown.dialog.RunModal();
    const QRect all(QPoint(0, 0), countdown.dialog.size());
    // A centre inside the shape with both corners outside it is what the test takes as a round
    // window.
    EXPECT_TRUE(shape.contains(all.center()));
    EXPECT_FALSE(shape.contains(all.topLeft()));
    EXPECT_FALSE(shape.contains(all.bottomRight()));
}

}  // namespace
