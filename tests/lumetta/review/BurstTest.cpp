// The burst's grid: selection, Save, Discard and Return over real pictures.

#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>

#include "ReviewFixture.h"
#include "lumetta/skin/Checkbox.h"

namespace review_test {
namespace {

// Casts the Select All control to the checkbox type so tests can click it and read its check.
class BurstTest : public ReviewTest {
protected:
    skin::CCheckbox* SelectAll() const {
        return static_cast<skin::CCheckbox*>(Control(CPostCaptureDlg::IDC_SELECT_ALL));
    }
};

// A saved copy takes the name chosen in the save dialog with its position in selection order
// inserted before the extension. Picking pictures 2 then 0 and answering x.jpg writes x0.jpg from
// picture 2 and x1.jpg from picture 0, and no other file.
TEST_F(BurstTest, SavedCopiesAreNumberedInTheOrderThePicturesWereSelected) {
    m_files = Burst(3);
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    ClickThumbnail(2);
    ClickThumbnail(0);
    EXPECT_EQ(window.Selected(), QStringList({m_files[2], m_files[0]}));
    m_saveAnswer = Path("saved/x.jpg");
    Click(CPostCaptureDlg::IDC_SAVE);

    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(m_asked[0].text, m_files[0]);
    EXPECT_EQ(m_asked[0].filter, QStringLiteral("Image Files (*.jpg)|*.jpg|"));
    EXPECT_EQ(m_asked[0].defaultExtension, QStringLiteral("jpg"));
    EXPECT_EQ(Bytes(Path("saved/x0.jpg")), Bytes(m_files[2]));
    EXPECT_EQ(Bytes(Path("saved/x1.jpg")), Bytes(m_files[0]));
    EXPECT_FALSE(QFileInfo::exists(Path("saved/x2.jpg")));
    EXPECT_EQ(QDir(Path("saved")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"x0.jpg", "x1.jpg"}));

    // Two of three saved: Return still asks, and No keeps everything.
    Click(CPostCaptureDlg::IDC_RETURN);
    EXPECT_EQ(Messages(), QStringList({Text("wc_Return_msg2")}));
    EXPECT_FALSE(Ended());
    for (const QString& file : m_files) {
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

// An existing target is never written over. That copy fails, is left out of SavedFiles, sets
// kFileExists and is named, with its source and its target, in a single message, while the other
// copy still goes ahead.
TEST_F(BurstTest, ACopyThatFailsIsNotCountedAsSavedAndIsNamedToTheUser) {
    m_files = Burst(2);
    const QByteArray earlier("an earlier picture");
    ASSERT_FALSE(testing_support::WriteFile(Path("saved/x0.jpg"), earlier).isEmpty());
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    SelectAll()->click();
    EXPECT_EQ(window.Selected(), m_files);
    m_saveAnswer = Path("saved/x.jpg");
    Click(CPostCaptureDlg::IDC_SAVE);

    EXPECT_EQ(Bytes(Path("saved/x0.jpg")), earlier);  // never written over
    EXPECT_EQ(Bytes(Path("saved/x1.jpg")), Bytes(m_files[1]));
    EXPECT_EQ(window.SavedFiles(), QStringList({m_files[1]}));
    EXPECT_EQ(window.SaveError(), CPostCaptureDlg::kFileExists);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QFileInfo(m_files[0]).fileName()));
    EXPECT_TRUE(Messages()[0].contains(Path("saved/x0.jpg")));
    EXPECT_FALSE(Messages()[0].contains(QFileInfo(m_files[1]).fileName()));

    // The picture without a copy is not deleted without a question.
    m_asked.clear();
    Click(CPostCaptureDlg::IDC_RETURN);
    EXPECT_EQ(Messages(), QStringList({Text("wc_Return_msg2")}));
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(QFileInfo::exists(m_files[0]));
}

// When every picture has a copy, Return ends the window without asking and deletes the captured
// files, keeping the saved copies.
TEST_F(BurstTest, EverythingSavedReturnsWithoutAskingAndDeletesTheCaptures) {
    m_files = Burst(3);
    Open(CAPTURE_BURST);
    SelectAll()->click();
    m_saveAnswer = Path("saved/party.jpg");
    Click(CPostCaptureDlg::IDC_SAVE);
    Click(CPostCaptureDlg::IDC_RETURN);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(Ended());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(QFileInfo::exists(m_files[i]));
        EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("saved/party%1.jpg").arg(i))));
    }
}

// Discarding one picture asks first, deletes it, keeps the rest in their order in the first grid
// places and clears the selection. Discarding all that remain asks the burst question instead and
// ends the window.
TEST_F(BurstTest, DiscardingSomeClosesUpTheGridAndDiscardingAllEndsTheWindow) {
    m_files = Burst(3);
    const QStringList captured = m_files;
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    const std::vector<QRect> places = window.ThumbRects();
    ASSERT_EQ(places.size(), 3u);

    ClickThumbnail(1);
    m_answers = {ui::IDYES};
    Click(CPostCaptureDlg::IDC_DISCARD);
    EXPECT_EQ(Messages(), QStringList({Text("WC_DiscardMsg_Image")}));
    EXPECT_FALSE(Ended());
    EXPECT_EQ(m_files, QStringList({captured[0], captured[2]}));
    EXPECT_FALSE(QFileInfo::exists(captured[1]));
    ASSERT_EQ(window.ThumbRects().size(), 2u);
    EXPECT_EQ(window.ThumbRects()[0], places[0]);
    EXPECT_EQ(window.ThumbRects()[1], places[1]);
    EXPECT_TRUE(window.Selected().isEmpty());

    SelectAll()->click();
    m_asked.clear();
    m_answers = {ui::IDYES};
    Click(CPostCaptureDlg::IDC_DISCARD);
    EXPECT_EQ(Messages(), QStringList({Text("WC_DiscardMsg_Burst")}));
    EXPECT_TRUE(Ended());
    for (const QString& file : captured) {
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// No answer is queued before Discard, and all three files and the window must stay as they were.
TEST_F(BurstTest, DiscardAnsweredNoKeepsEverything) {
    m_files = Burst(3);
    Open(CAPTURE_BURST);
    ClickThumbnail(0);
    Click(CPostCaptureDlg::IDC_DISCARD);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(m_files.size(), 3);
    EXPECT_TRUE(QFileInfo::exists(m_files[0]));
}

// Select All and single clicks share one selection. Clicking a picture after Select All removes it
// and unchecks the box; checking and then unchecking the box leaves nothing selected.
TEST_F(BurstTest, ClickingAPictureAfterSelectAllDeselectsItAndUnchecksTheBox) {
    m_files = Burst(3);
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    SelectAll()->click();
    EXPECT_TRUE(SelectAll()->GetCheck());
    EXPECT_EQ(window.Selected(), m_files);
    ClickThumbnail(1);
    EXPECT_EQ(window.Selected(), QStringList({m_files[0], m_files[2]}));
    EXPECT_FALSE(SelectAll()->GetCheck());
    // Unchecking Select All clears the selection.
    SelectAll()->click();
    SelectAll()->click();
    EXPECT_TRUE(window.Selected().isEmpty());
}

// Compares the grabbed window with the plain bitmap underneath it: the selected picture's centre
// must differ, the middle of its left edge must be the outline colour, and an unselected picture
// must look unchanged.
TEST_F(BurstTest, SelectedPicturesAreShadedAndOutlined) {
    m_files = Burst(3);
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    ClickThumbnail(0);
    const QImage shown = window.grab().toImage();
    const QRect selected = window.ThumbRects()[0];
    const QRect other = window.ThumbRects()[1];
    const QImage plain = window.Bitmap();
    // Inside: the picture under translucent grey; on the edge: the orange outline.
    EXPECT_FALSE(SameColour(shown.pixel(selected.center()), plain.pixel(selected.center())));
    EXPECT_TRUE(SameColour(shown.pixel(selected.topLeft() + QPoint(0, selected.height() / 2)),
                           qRgb(0xFF, 0xA5, 0x00)));
    EXPECT_TRUE(SameColour(shown.pixel(other.center()), plain.pixel(other.center())));
}

TEST_F(BurstTest, NothingSelectedAsksForASelection) {
    // Each button gets a freshly opened window, and with nothing selected it shows only one OK box
    // with the no-file text and the window title.
    for (int id : {CPostCaptureDlg::IDC_SAVE, CPostCaptureDlg::IDC_DISCARD}) {
        SCOPED_TRACE(id);
        m_asked.clear();
        m_files = Burst(3);
        Open(CAPTURE_BURST);
        Click(id);
        ASSERT_EQ(m_asked.size(), 1u);  // no save dialog, no question
        EXPECT_EQ(m_asked[0].text, Text("WC_Discard_NoFile"));
        EXPECT_EQ(m_asked[0].caption, Text("WC_Title"));
        EXPECT_EQ(m_asked[0].type, ui::MB_OK);
        EXPECT_FALSE(Ended());
    }
}

// Escape, Return and Enter sent to the window, to a focused button and to the title neither close
// the window, ask anything nor change the selection.
TEST_F(BurstTest, EscapeAndEnterDoNothing) {
    m_files = Burst(3);
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    ClickThumbnail(0);
    Control(CPostCaptureDlg::IDC_RETURN)->setFocus();
    for (QWidget* target : {static_cast<QWidget*>(&window), Control(CPostCaptureDlg::IDC_RETURN),
                            Control(CPostCaptureDlg::IDC_TITLE)}) {
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(target, key);
        }
    }
    EXPECT_TRUE(m_asked.empty());
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Selected(), QStringList({m_files[0]}));
}

// Closing is ignored; the window stays visible and has not ended, since only Return or Discard end
// it.
TEST_F(BurstTest, ClosingTheWindowDoesNotEndItWithoutReturnOrDiscard) {
    m_files = Burst(2);
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Ended());
}

// Hovering a picture shows the pointing hand and sets its index as the tooltip target. A point
// near the bottom-left corner, outside every picture, brings back the arrow and -1.
TEST_F(BurstTest, APictureShowsTheHandAndTheToolTip) {
    m_files = Burst(3);
    CPostCaptureDlg& window = Open(CAPTURE_BURST);
    QTest::mouseMove(&window, window.ThumbRects()[1].center());
    EXPECT_EQ(window.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window.ToolTipThumbnail(), 1);
    QTest::mouseMove(&window, QPoint(5, window.height() - 5));
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window.ToolTipThumbnail(), -1);
}

// Up to nine pictures keep three rows of three; a longer burst (a settings
// file may ask for any count) gets a larger square grid so that every
// picture is shown inside the frame and can be picked.
TEST_F(BurstTest, EveryPictureOfALongBurstIsLaidOutInsideTheFrameAndSelectable) {
    struct Case {
        int count;
        int columns;
    };
    // Each expected column count is the smallest n with n*n at least the count, but never below 3:
    // 4*4 = 16 covers 12, while 17 needs 5.
    for (const Case c : {Case{3, 3}, Case{9, 3}, Case{12, 4}, Case{17, 5}}) {
        SCOPED_TRACE(c.count);
        m_files = Burst(c.count);
        CPostCaptureDlg& window = Open(CAPTURE_BURST);
        const QRect frame = Control(CPostCaptureDlg::IDC_FRAME)->geometry();
        const std::vector<QRect>& places = window.ThumbRects();
        ASSERT_EQ(places.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_TRUE(frame.contains(places[i])) << i;
            EXPECT_FALSE(places[i].isEmpty()) << i;
            // Every picture shares its top with the first picture of its row. With 17 pictures in
            // 5 columns, picture 13 lines up with picture 10 = 13 / 5 * 5.
            EXPECT_EQ(places[i].top(), places[i / c.columns * c.columns].top()) << i;
            for (int j = 0; j < i; ++j) {
                EXPECT_FALSE(places[i].intersects(places[j])) << i << " " << j;
            }
            // The picture is painted in its place.
            const QImage picture(m_files[i]);
            // The bitmap at the centre of each place must show the centre colour of its source
            // picture.
            EXPECT_TRUE(SameColour(window.Bitmap().pixel(places[i].center()),
                                   picture.pixel(picture.rect().center())))
                << i;
        }
        // Picking the last and then the first picture shows that both ends of the grid are
        // selectable and that the selection keeps click order.
        ClickThumbnail(c.count - 1);
        ClickThumbnail(0);
        EXPECT_EQ(window.Selected(), QStringList({m_files.last(), m_files.first()}));
    }
}

}  // namespace
}  // namespace review_test
