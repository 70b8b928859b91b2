// A single photo: painting, Save with its replace question, Discard, Return,
// the sharing panel, and captures that went wrong.

#include <unistd.h>

#include <QFileInfo>

#include "ReviewFixture.h"
#include "lumetta/skin/SkinButton.h"
#include "platform/ui/Dpi.h"
#include "support/https/HttpsTestServer.h"

namespace review_test {
namespace {

// Fixture for one-photo tests: each test starts with a single 160x120 capture filled with one red
// colour, and the window is opened over that one-file list.
class PhotoTest : public ReviewTest {
protected:
    // The base SetUp must run first because it creates the temporary folder and its captures
    // folder that Capture writes into.
    void SetUp() override {
        ReviewTest::SetUp();
        m_files = {Capture(QStringLiteral("OrlaWebcamPicture_0000.jpg"), QColor(200, 40, 40))};
    }
    // Returns the first entry of m_files, so it follows any test that puts a new capture into
    // m_files.
    const QString& Photo() const { return m_files[0]; }
};

// With kWidthUnit 12 and kHeightUnit 9, the photo is 240 by 180 pixels. The frame is ScaleX(10)
// wider and ScaleX(15) taller than that, which leaves margins of ScaleX(5) left and right,
// ScaleX(10) on top and ScaleX(5) below.
TEST_F(PhotoTest, ThePhotoIsPaintedAtTheSizeOfThePreviewInItsFrame) {
    CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
    const QRect frame = Control(CPostCaptureDlg::IDC_FRAME)->geometry();
    const QPoint corner = frame.topLeft() + QPoint(ui::ScaleX(5), ui::ScaleX(10));
    const QRect photo(corner, QSize(kWidthUnit * 20, kHeightUnit * 20));
    EXPECT_EQ(frame.size(), photo.size() + QSize(ui::ScaleX(10), ui::ScaleX(15)));
    // grab renders the shown window into an image so that single pixels can be read. SameColour
    // accepts small drift because the channel differences must sum to less than 24.
    const QImage shown = window.grab().toImage();
    for (const QPoint at : {photo.topLeft(), photo.center(), photo.bottomRight()}) {
        EXPECT_TRUE(SameColour(shown.pixel(at), qRgb(200, 40, 40))) << at.x() << "," << at.y();
    }
    // A point 3 pixels past the bottom-right corner must not be the photo's colour, which shows
    // the picture is not stretched over the whole frame.
    EXPECT_FALSE(SameColour(shown.pixel(photo.bottomRight() + QPoint(3, 3)), qRgb(200, 40, 40)));
    EXPECT_EQ(window.windowTitle(), Text("WC_Title"));
    // Select All and the slider are not shown for a single photo.
    EXPECT_FALSE(Control(CPostCaptureDlg::IDC_SELECT_ALL)->isVisible());
    EXPECT_FALSE(Control(CPostCaptureDlg::IDC_SLIDER)->isVisible());
}

// The band height is ScaleX(40). A press 2 pixels above that line must drag the window, and a
// press 2 pixels below it must not.
TEST_F(PhotoTest, TheWindowIsDraggedByItsTopBandOnly) {
    struct Case {
        const char* where;
        QPoint press;
        bool moves;
    };
    const Case cases[] = {
        {"the top band", QPoint(300, ui::ScaleX(40) - 2), true},
        {"below it", QPoint(300, ui::ScaleX(40) + 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
        // Each case starts from a known position, so any change of pos() comes from the drag.
        window.move(100, 100);
        const QPoint before = window.pos();
        QTest::mousePress(&window, Qt::LeftButton, {}, c.press);
        QTest::mouseMove(&window, c.press + QPoint(30, 20));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, c.press + QPoint(30, 20));
        // The test's events are placed relative to the window, which moves
        // under them: only whether it moved is certain.
        EXPECT_EQ(window.pos() != before, c.moves);
    }
}

TEST_F(PhotoTest, ReturnAsksUnlessSavedAndDeletesOnlyTheCapture) {
    struct Case {
        const char* rule;
        bool save;
        int answer;  // to the Return question
        bool asked;
        bool ended;
        bool captureKept;
    };
    // In the saved case the queued No is never used because no question is asked. Return still
    // deletes the capture, and the saved copy keeps the captured bytes.
    const Case cases[] = {
        {"unsaved, Yes: the capture goes", false, ui::IDYES, true, true, false},
        {"unsaved, No: the window stays", false, ui::IDNO, true, false, true},
        {"saved: no question, the copy stays", true, ui::IDNO, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        m_asked.clear();
        // Each case needs a fresh capture because an earlier case may have deleted it. The bytes
        // are read before anything runs, so the copy can be compared with them.
        m_files = {Capture(QStringLiteral("OrlaWebcamPicture_0001.jpg"), Qt::blue)};
        const QByteArray captured = Bytes(Photo());
        const QString copy = Path(QStringLiteral("saved/%1.jpg").arg(c.save));
        // Removing the copy first keeps a file left from another case or run from raising the
        // replace question.
        QFile::remove(copy);
        Open(CAPTURE_PHOTO);
        if (c.save) {
            m_saveAnswer = copy;
            Click(CPostCaptureDlg::IDC_SAVE);
            // Anything asked during Save is cleared, so Messages() counts only what Return asks.
            m_asked.clear();
        }
        // The responder takes answers from the front of this queue. An answer left unused here is
        // replaced in the next case.
        m_answers = {c.answer};
        Click(CPostCaptureDlg::IDC_RETURN);
        EXPECT_EQ(Messages(), c.asked ? QStringList({Text("WC_Return_msg")}) : QStringList());
        EXPECT_EQ(Ended(), c.ended);
        EXPECT_EQ(QFileInfo::exists(Photo()), c.captureKept);
        if (c.save) {
            EXPECT_EQ(Bytes(copy), captured);
        }
    }
}

// Saving onto the capture's own path is refused with kFileExists. The window then treats the photo
// as saved, so Return ends it without a question and leaves the file byte for byte as captured.
TEST_F(PhotoTest, SavedOntoItselfReturnKeepsTheFileWithoutAsking) {
    const QByteArray captured = Bytes(Photo());
    CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
    m_saveAnswer = Photo();
    Click(CPostCaptureDlg::IDC_SAVE);
    EXPECT_EQ(window.SaveError(), CPostCaptureDlg::kFileExists);
    Click(CPostCaptureDlg::IDC_RETURN);
    EXPECT_EQ(Messages(), QStringList());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Bytes(Photo()), captured);
}

TEST_F(PhotoTest, SavingOverAnotherFileAsksWhetherToReplaceIt) {
    struct Case {
        int answer;
        bool replaced;
    };
    // Yes must replace the older file and count as saved. No must leave "older" in place and the
    // window unsaved.
    for (const Case c : {Case{ui::IDYES, true}, Case{ui::IDNO, false}}) {
        SCOPED_TRACE(c.answer);
        m_asked.clear();
        // The target is rewritten with "older" in every case, because a Yes in the previous case
        // overwrote it.
        const QString target =
            testing_support::WriteFile(Path("saved/existing.jpg"), QByteArray("older"));
        CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
        m_saveAnswer = target;
        m_answers = {c.answer};
        Click(CPostCaptureDlg::IDC_SAVE);
        // The question text is the target path, one space, then the replace string. ASSERT stops
        // this case if it differs, since the checks below depend on it.
        ASSERT_EQ(Messages(), QStringList({target + " " + Text("WC_Replace")}));
        // Only the MB_YESNO bits of the box type are compared, so other style bits such as an icon
        // do not matter.
        EXPECT_EQ(m_asked.back().type & ui::MB_YESNO, ui::MB_YESNO);
        EXPECT_EQ(Bytes(target), c.replaced ? Bytes(Photo()) : QByteArray("older"));
        EXPECT_EQ(window.IsSaved(), c.replaced);
        // Hidden files are listed too: whether or not the file was replaced, existing.jpg must be
        // the only file in the folder.
        EXPECT_EQ(QDir(Path("saved")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"existing.jpg"}));  // no temporary left behind
    }
}

TEST_F(PhotoTest, DiscardAsksAndDeletesThePhoto) {
    // No comes first so the photo still exists for the Yes round. Each round also writes a new
    // capture, because Yes deletes it.
    for (int answer : {ui::IDNO, ui::IDYES}) {
        m_asked.clear();
        m_files = {Capture(QStringLiteral("OrlaWebcamPicture_0002.jpg"), Qt::green)};
        Open(CAPTURE_PHOTO);
        m_answers = {answer};
        Click(CPostCaptureDlg::IDC_DISCARD);
        EXPECT_EQ(Messages(), QStringList({Text("WC_DiscardMsg_Image")}));
        EXPECT_EQ(Ended(), answer == ui::IDYES);
        EXPECT_EQ(QFileInfo::exists(Photo()), answer == ui::IDNO);
    }
}

// An empty m_saveAnswer makes the responder return an empty path, which the window takes as a
// cancelled dialog. The window must stay unsaved, report no error and write nothing.
TEST_F(PhotoTest, CancellingTheSaveDialogChangesNothing) {
    CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
    m_saveAnswer.clear();
    Click(CPostCaptureDlg::IDC_SAVE);
    EXPECT_FALSE(window.IsSaved());
    EXPECT_EQ(window.SaveError(), 0);
    EXPECT_EQ(QDir(Path("saved")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A copy that cannot be written is told to the user, the capture stays, and
// Return asks again before deleting it.
TEST_F(PhotoTest, ACopyThatCannotBeWrittenIsReportedAndTheCaptureKept) {
    // Root may write into any folder with permissions taken away, but not into /sys.
    QString locked = QStringLiteral("/sys/lumetta-copy.jpg");
    // Without root, a folder with only read and execute for its owner refuses new files, so the
    // copy inside it cannot be created.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir(Path("")).mkpath("locked"));
        QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        locked = Path("locked/copy.jpg");
    }
    // The second target sits in a folder that was never created, so the copy fails there too.
    for (const QString& target : {locked, Path("missing/copy.jpg")}) {
        SCOPED_TRACE(target.toStdString());
        m_asked.clear();
        CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
        m_saveAnswer = target;
        Click(CPostCaptureDlg::IDC_SAVE);
        // Exactly one message must appear, and it must name the target path.
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].contains(target));
        EXPECT_FALSE(window.IsSaved());
        EXPECT_FALSE(QFileInfo::exists(target));
        m_asked.clear();
        // The failed save leaves the window unsaved, so Return asks again. With no queued answer
        // the responder gives its default, and the capture must survive.
        Click(CPostCaptureDlg::IDC_RETURN);
        EXPECT_EQ(Messages(), QStringList({Text("WC_Return_msg")}));
        EXPECT_TRUE(QFileInfo::exists(Photo()));
    }
}

// A capture that is missing or does not decode must still let Save and Return work.
TEST_F(PhotoTest, AMissingOrUnreadablePictureLeavesTheWindowUsable) {
    struct Case {
        const char* what;
        bool exists;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"vanished before the review", false, {}},
        {"does not decode", true, QByteArray("not a picture")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_asked.clear();
        QFile::remove(Photo());
        if (c.exists) {
            // The file is rewritten with text that is not an image, so it exists but cannot be
            // shown.
            testing_support::WriteFile(Photo(), c.bytes);
        }
        CPostCaptureDlg& window = Open(CAPTURE_PHOTO);
        // Each case saves to its own file under saved, named from the exists flag.
        m_saveAnswer = Path(QStringLiteral("saved/%1.jpg").arg(c.exists));
        Click(CPostCaptureDlg::IDC_SAVE);
        // What exists is copied as it is; what vanished is reported.
        EXPECT_EQ(QFileInfo::exists(m_saveAnswer), c.exists);
        // Save copies the file's bytes without decoding them, so the unreadable file is copied
        // with no message. Only the missing file is reported.
        EXPECT_EQ(Messages().size(), c.exists ? 0 : 1);
        EXPECT_EQ(window.IsSaved(), c.exists);
        // If the photo was saved, Return asks nothing and this Yes stays unused. If it was not,
        // Yes is the answer that ends the window.
        m_answers = {ui::IDYES};
        Click(CPostCaptureDlg::IDC_RETURN);
        EXPECT_TRUE(Ended());
        EXPECT_TRUE(QFileInfo::exists(m_saveAnswer) == c.exists);
    }
}

// A second boolean argument is passed when the password is stored. The login host is pointed at a
// loopback port taken from FreeLoopbackPort, so the login attempt ends in a message.
TEST_F(PhotoTest, UploadShowsTheSharingPanelInPlaceOfTheMainButtons) {
    // Stored credentials and a service that is not there: the panel is up
    // while the login tries, and the main buttons come back after it.
    const QString section = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");
    m_settings.SetValue(section, QStringLiteral("FBUserName"), QStringLiteral("a@example.org"));
    m_settings.SetValue(section, QStringLiteral("FBPassword"), QStringLiteral("secret"), true);
    const std::string closed = "127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
    setenv("LUMETTA_SOCIAL_LOGIN_HOST", closed.c_str(), 1);
    Open(CAPTURE_PHOTO);
    Click(CPostCaptureDlg::IDC_UPLOAD);
    for (int id :
         {CPostCaptureDlg::IDC_SAVE, CPostCaptureDlg::IDC_UPLOAD, CPostCaptureDlg::IDC_DISCARD}) {
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    }
    for (int id : {CPostCaptureDlg::IDC_PROGRESS_FRAME, CPostCaptureDlg::IDC_STATUS,
                   CPostCaptureDlg::IDC_SUB_STATUS, CPostCaptureDlg::IDC_PROGRESS}) {
        EXPECT_TRUE(Control(id)->isVisible()) << id;
    }
    EXPECT_TRUE(Control(CPostCaptureDlg::IDC_RETURN)->isVisible());
    // No dialog may have come yet: the panel has to be up while the login is still running.
    EXPECT_TRUE(m_asked.empty());
    // The first dialog marks the end of the login attempt, and then Upload must be back among the
    // main buttons.
    ASSERT_TRUE(testing_support::WaitFor([&] { return !m_asked.empty(); }));
    EXPECT_TRUE(Control(CPostCaptureDlg::IDC_UPLOAD)->isVisible());
    unsetenv("LUMETTA_SOCIAL_LOGIN_HOST");
}

// Each case is a capture mode with the panel shown or hidden, with or without details. Save is
// visible exactly when the panel is hidden, and the status line exactly when it is shown. The stop
// button of the mode reads the Cancel string in every case.
TEST_F(PhotoTest, TheSharingPanelShowsTheFramesAndControlsOfItsState) {
    using D = CPostCaptureDlg;
    struct Case {
        int mode;
        bool show, details;
        std::vector<int> visible;  // of the panel's frames and detail controls
    };
    // Every control in this list must be hidden unless the case names it in visible.
    const std::vector<int> panel = {
        D::IDC_PROGRESS_FRAME,    D::IDC_ALBUM_FRAME, D::IDC_VIDEO_FRAME,
        D::IDC_ALBUM_LABEL,       D::IDC_ALBUMS,      D::IDC_GO,
        D::IDC_PHOTO_STOP,        D::IDC_TITLE_LABEL, D::IDC_TITLE,
        D::IDC_DESCRIPTION_LABEL, D::IDC_DESCRIPTION, D::IDC_VIDEO_UPLOAD,
        D::IDC_VIDEO_STOP};
    const Case cases[] = {
        {CAPTURE_PHOTO, false, false, {}},
        {CAPTURE_PHOTO, true, false, {D::IDC_PROGRESS_FRAME}},
        {CAPTURE_PHOTO,
         true,
         true,
         {D::IDC_ALBUM_FRAME, D::IDC_ALBUM_LABEL, D::IDC_ALBUMS, D::IDC_GO, D::IDC_PHOTO_STOP}},
        {CAPTURE_BURST,
         true,
         true,
         {D::IDC_ALBUM_FRAME, D::IDC_ALBUM_LABEL, D::IDC_ALBUMS, D::IDC_GO, D::IDC_PHOTO_STOP}},
        {CAPTURE_VIDEO,
         true,
         true,
         {D::IDC_VIDEO_FRAME, D::IDC_TITLE_LABEL, D::IDC_TITLE, D::IDC_DESCRIPTION_LABEL,
          D::IDC_DESCRIPTION, D::IDC_VIDEO_UPLOAD, D::IDC_VIDEO_STOP}},
    };
    const QString cancel = m_strings.GetValue(QStringLiteral("VideoCapture\\Strings\\SettingsPage"),
                                              QStringLiteral("ST_Cancel"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.show << c.details);
        CPostCaptureDlg& window = Open(c.mode);
        window.ShowSharePanel(c.show, c.details);
        for (int id : panel) {
            // A control counts as expected to show only if it appears in the case's visible list.
            const bool expected =
                std::find(c.visible.begin(), c.visible.end(), id) != c.visible.end();
            EXPECT_EQ(Control(id)->isVisible(), expected) << id;
        }
        EXPECT_EQ(Control(D::IDC_SAVE)->isVisible(), !c.show);
        EXPECT_EQ(Control(D::IDC_STATUS)->isVisible(), c.show);
        // Video uses its own stop button, while photo and burst share IDC_PHOTO_STOP.
        const int stop = c.mode == CAPTURE_VIDEO ? D::IDC_VIDEO_STOP : D::IDC_PHOTO_STOP;
        EXPECT_EQ(static_cast<skin::CSkinButton*>(Control(stop))->text(), cancel);
    }
}

}  // namespace
}  // namespace review_test
