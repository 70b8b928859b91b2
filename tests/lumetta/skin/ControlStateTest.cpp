// Which picture each control shows for its state, and what a click, the
// space bar or typing does to it.

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "SkinTestSupport.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/SystemMenuButtons.h"
#include "lumetta/skin/WindowSkin.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace {

using testing_support::kWaitMs;

using skin::ButtonFace;

// Opaque single-colour image of the given size, handed to the controls as the picture behind them.
QImage Background(const QSize& size) {
    QImage background(size, QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(30, 40, 50));
    return background;
}

// One combination of button states and the face it must show.
struct ButtonCase {
    bool enabled, pressed, hover, focus;
    ButtonFace expected;
};

// The rows show disabled overriding everything, pressed overriding hover and focus, hover giving
// its own face only when not pressed, and focus alone leaving the normal face.
const ButtonCase kButtonCases[] = {
    {true, false, false, false, ButtonFace::Normal},
    {true, false, false, true, ButtonFace::Normal},  // focused shows the normal face
    {true, false, true, false, ButtonFace::Hover},
    {true, true, true, false, ButtonFace::Pressed},
    {true, true, false, true, ButtonFace::Pressed},
    {false, false, true, false, ButtonFace::Disabled},
    {false, true, true, true, ButtonFace::Disabled},
};

// Each case builds a fresh parent, plus a second focusable widget so a case can keep the focus off
// the button; Button must offer SetTextAndBackground, CurrentFace and CurrentPicture.
template <typename Button>
void CheckButtonFaces() {
    for (const ButtonCase& c : kButtonCases) {
        RecordingParent parent;
        parent.show();
        auto* other = new QWidget(&parent);
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        auto* button = new Button(&parent);
        button->setGeometry(10, 10, 120, 24);
        button->show();
        button->SetTextAndBackground(QStringLiteral("Record"), Background(parent.size()));
        // States are applied in the order hover, focus, down, enabled, so disabling last shows it
        // overrides whatever came before.
        if (c.hover) {
            Enter(button);
        }
        (c.focus ? static_cast<QWidget*>(button) : other)->setFocus();
        button->setDown(c.pressed);
        button->setEnabled(c.enabled);
        EXPECT_EQ(button->CurrentFace(), c.expected)
            << c.enabled << c.pressed << c.hover << c.focus;
        // Every face must already have its picture built.
        EXPECT_FALSE(button->CurrentPicture().isNull());
    }
}

TEST(ButtonEx, FaceFollowsTheState) {
    CheckButtonFaces<skin::CButtonEx>();
}
TEST(MyImageButton, FaceFollowsTheState) {
    CheckButtonFaces<skin::CMyImageButton>();
}

// The parent must be active for the focus to move; entering alone must both set hover and take the
// focus, and after leaving, the face must be normal although the focus stays, as in the table's
// focus-only row.
TEST(ButtonEx, HoverThroughEnterAndLeaveAndEnterTakesFocus) {
    RecordingParent parent;
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, kWaitMs));
    auto* button = new skin::CButtonEx(&parent);
    button->setGeometry(10, 10, 120, 24);
    button->show();
    button->SetTextAndBackground(QStringLiteral("Close"), Background(parent.size()));
    Enter(button);
    EXPECT_TRUE(button->IsHover());
    EXPECT_TRUE(button->hasFocus());
    Leave(button);
    EXPECT_FALSE(button->IsHover());
    EXPECT_EQ(button->CurrentFace(), ButtonFace::Normal);
}

TEST(ButtonEx, ClickTellsTheParent) {
    RecordingParent parent;
    parent.show();
    auto* button = new skin::CButtonEx(&parent);
    // PlaceControl gives the button id 1000; the click must reach the parent as one WM_COMMAND
    // with the id in the low word and BN_CLICKED in the high word.
    ui::PlaceControl(button, 1000, 10, 10, 50, 14);
    button->SetTextAndBackground(QStringLiteral("Close"), Background(parent.size()));
    QTest::mouseClick(button, Qt::LeftButton);
    const auto commands = parent.Only(ui::WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(ui::LOWORD(commands[0].wParam), 1000u);
    EXPECT_EQ(ui::HIWORD(commands[0].wParam), ui::BN_CLICKED);
}

TEST(ButtonEx, PicturesAreMadeOnceNotOnPaint) {
    RecordingParent parent;
    parent.show();
    auto* button = new skin::CButtonEx(&parent);
    button->setGeometry(10, 10, 120, 24);
    button->SetTextAndBackground(QStringLiteral("Photo"), Background(parent.size()));
    // A QImage's cacheKey follows its data, so an equal key after repaint shows painting did not
    // rebuild the picture, while new text must.
    const qint64 before = button->CurrentPicture().cacheKey();
    button->repaint();
    EXPECT_EQ(button->CurrentPicture().cacheKey(), before);
    button->SetWindowText(QStringLiteral("Burst"));
    EXPECT_NE(button->CurrentPicture().cacheKey(), before);
}

TEST(MyImageButton, MissingOrCorruptIconDrawsNoIcon) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString corrupt = WriteFile(dir.filePath(QStringLiteral("corrupt.png")),
                                      QByteArray("\x89PNG\r\n\x1a\n this is not a picture"));
    RecordingParent parent;
    parent.show();
    auto make = [&](const QString& icon) {
        auto* button = new skin::CMyImageButton(&parent);
        button->setGeometry(10, 10, 180, 28);
        button->SetIconFile(icon);
        button->SetTextAndBackground(QStringLiteral("Settings"), Background(parent.size()));
        return button->CurrentPicture();
    };
    // The picture with no icon is the baseline: a missing or undecodable icon must give exactly
    // it, and the shipped icon, found through SkinDataFolder by its relative path, must differ,
    // proving the comparison can see an icon.
    const QImage none = make(QString());
    EXPECT_EQ(make(dir.filePath(QStringLiteral("missing.png"))), none);
    EXPECT_EQ(make(corrupt), none);
    SkinDataFolder data;
    EXPECT_NE(make(QStringLiteral("Images\\Icon_Settings.png")), none);
}

TEST(SystemMenuButtons, FaceFollowsTheState) {
    using Face = skin::CSystemMenuButtons::Face;
    struct Case {
        bool pressed, hover, active;
        Face expected;
    };
    // In these cases hover or pressed gives Highlighted whatever the activation, an idle active
    // box shows Active, and an idle inactive one shows Normal.
    const Case cases[] = {
        {false, false, false, Face::Normal},     {false, false, true, Face::Active},
        {false, true, false, Face::Highlighted}, {true, false, true, Face::Highlighted},
        {false, true, true, Face::Highlighted},
    };
    // Kept alive over the loop so the relative picture path resolves in every case.
    SkinDataFolder data;
    for (const Case& c : cases) {
        RecordingParent parent;
        auto* box = new skin::CSystemMenuButtons(&parent);
        box->setGeometry(300, 1, 26, 22);
        box->SetPictureFile(QStringLiteral("Images\\closeapp.png"), Background(parent.size()));
        box->SetActive(c.active);
        if (c.hover) {
            Enter(box);
        }
        box->setDown(c.pressed);
        EXPECT_EQ(box->CurrentFace(), c.expected) << c.pressed << c.hover << c.active;
    }
}

TEST(Checkbox, FaceFollowsTheState) {
    using Face = skin::CCheckbox::Face;
    struct Case {
        bool checked, hover, focus;
        Face expected;
    };
    // A checked box shows Checked whatever its hover or focus; an unchecked one shows Focus when
    // hovered or focused.
    const Case cases[] = {
        {false, false, false, Face::Unchecked}, {false, true, false, Face::Focus},
        {false, false, true, Face::Focus},      {true, true, true, Face::Checked},
        {true, false, false, Face::Checked},
    };
    RecordingParent parent;
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, kWaitMs));
    // Each case makes and deletes its own box and focus target, so no hover or focus carries over,
    // while the parent stays active throughout.
    for (const Case& c : cases) {
        auto* other = new QWidget(&parent);
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        auto* box = new skin::CCheckbox(&parent);
        box->setGeometry(10, 10, 120, 20);
        box->show();
        box->SetTextAndBackground(QStringLiteral("Fixed time"), Background(parent.size()));
        box->SetCheck(c.checked);
        if (c.hover) {
            Enter(box);
        }
        (c.focus ? static_cast<QWidget*>(box) : other)->setFocus();
        EXPECT_EQ(box->CurrentFace(), c.expected) << c.checked << c.hover << c.focus;
        delete box;
        delete other;
    }
}

TEST(Checkbox, ClickAndSpaceBarToggleAndTellTheParent) {
    RecordingParent parent;
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, kWaitMs));
    auto* box = new skin::CCheckbox(&parent);
    ui::PlaceControl(box, 1035, 10, 10, 80, 12);
    box->show();
    box->SetTextAndBackground(QStringLiteral("Fixed time"), Background(parent.size()));
    std::vector<bool> checkedAtCommand;  // the parent reads the new state
    // The handler runs as each message arrives, so recording GetCheck here proves the state has
    // already changed when WM_COMMAND reaches the parent.
    parent.onMessage = [&](const RecordingParent::Message& m) {
        if (m.message == ui::WM_COMMAND) {
            checkedAtCommand.push_back(box->GetCheck());
        }
    };

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->GetCheck());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->GetCheck());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->GetCheck());

    const auto toggles = parent.Only(skin::UWM_CHECK_TOGGLED);
    // The click and two space-bar presses each send one UWM_CHECK_TOGGLED as WM_USER + 2, with the
    // control id 1035 in wParam and 0 in lParam.
    ASSERT_EQ(toggles.size(), 3u);
    for (const auto& m : toggles) {
        EXPECT_EQ(m.message, ui::WM_USER + 2);
        EXPECT_EQ(m.wParam, 1035u);
        EXPECT_EQ(m.lParam, 0);
    }
    EXPECT_EQ(checkedAtCommand, (std::vector<bool>{true, false, true}));
    box->SetCheck(false);  // setting the state quietly tells nobody
    EXPECT_EQ(parent.Only(skin::UWM_CHECK_TOGGLED).size(), 3u);
}

TEST(InputText, IdleUntilTypingOrFocusAndIdleAgainWithoutFocus) {
    using Face = skin::CInputText::Face;
    RecordingParent parent;
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, kWaitMs));
    auto* other = new QWidget(&parent);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    auto* edit = new skin::CInputText(&parent);
    edit->setGeometry(10, 10, 200, 20);
    edit->show();
    edit->SetTextAndBackground(QStringLiteral("/home/me/Videos"), Background(parent.size()));
    other->setFocus();
    EXPECT_EQ(edit->CurrentFace(), Face::Idle);

    // A key event sent straight to the edit while another widget holds the focus must still switch
    // it to the editing face with black text.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(edit, &key);  // typing without the focus
    EXPECT_EQ(edit->CurrentFace(), Face::Editing);
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));

    // Losing the focus returns the edit to idle with its light text colour, and regaining it
    // switches to editing again.
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(edit->CurrentFace(), Face::Idle);
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(250, 235, 215));
    edit->setFocus();
    EXPECT_EQ(edit->CurrentFace(), Face::Editing);
}

TEST(MyText, LinkShowsTheHandWhileHovered) {
    RecordingParent parent;
    auto* link = new skin::CMyText(&parent);
    ui::PlaceControl(link, 1044, 10, 10, 80, 11);
    // kLinkMarker turns the text into a link: hovering must show the pointing hand, leaving must
    // restore the arrow, and a click must send WM_COMMAND with id 1044; the plain label never
    // shows the hand.
    link->SetTextAndBackground(QStringLiteral("Help"), Background(parent.size()), Qt::AlignLeft,
                               skin::kLinkMarker);
    auto* label = new skin::CMyText(&parent);
    label->setGeometry(10, 40, 100, 16);
    label->SetTextAndBackground(QStringLiteral("Camera"), Background(parent.size()));
    parent.show();

    EXPECT_TRUE(link->IsLink());
    Enter(link);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    Leave(link);
    EXPECT_EQ(link->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(parent.Only(ui::WM_COMMAND).size(), 1u);
    EXPECT_EQ(ui::LOWORD(parent.Only(ui::WM_COMMAND)[0].wParam), 1044u);

    EXPECT_FALSE(label->IsLink());
    Enter(label);
    EXPECT_NE(label->cursor().shape(), Qt::PointingHandCursor);
}

TEST(WindowSkin, TitleFontFollowsTheDpi) {
    struct Case {
        int dpi, pixels;
    };
    // The title font's pixel size grows with the DPI, 14, 15 and 16 at 96, 120 and 144, and stays
    // bold; the DPI is reset to 96 afterwards.
    for (const Case& c : {Case{96, 14}, Case{120, 15}, Case{144, 16}}) {
        ui::SetScreenDpi(c.dpi);
        EXPECT_EQ(skin::WindowTitleFont().pixelSize(), c.pixels) << c.dpi;
        EXPECT_TRUE(skin::WindowTitleFont().bold());
    }
    ui::SetScreenDpi(96);
}

TEST(WindowSkin, UnreadablePicturesDrawNothingAndTheRestIsDrawn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The arguments after the title are background, caption and logo, as the next test's shipped
    // files show; here the background and logo are an undecodable file and the caption does not
    // exist.
    const QString corrupt =
        WriteFile(dir.filePath(QStringLiteral("corrupt.png")), QByteArray(300, '\x7f'));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    QWidget window;
    window.resize(300, 200);
    QImage bitmap(window.size(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::black);
    {
        QPainter graphics(&bitmap);
        skin::PaintWindowSkin(&window, graphics, QStringLiteral("Lumetta"), corrupt, missing,
                              corrupt, window.rect());
    }
    // Only the white title was drawn, centred in the caption band.
    int titlePixels = 0;
    // Every pixel left non-black must lie in the top 40 rows, and there must be at least one.
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y) != qRgb(0, 0, 0)) {
                EXPECT_LT(y, 40);
                ++titlePixels;
            }
        }
    }
    EXPECT_GT(titlePixels, 0);
    // The window is shaped even without pictures: the corner is cut out and the middle stays.
    EXPECT_FALSE(window.mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(window.mask().contains(QPoint(150, 100)));
}

TEST(WindowSkin, PaintsTheShippedPictures) {
    SkinDataFolder data;
    QWidget window;
    window.resize(654, 444);
    QImage bitmap(window.size(), QImage::Format_ARGB32_Premultiplied);
    // Magenta marks pixels nothing painted, so each sampled point, from the corners to the middle,
    // must have been covered.
    bitmap.fill(Qt::magenta);
    {
        QPainter graphics(&bitmap);
        skin::PaintWindowSkin(&window, graphics, QString(),
                              QStringLiteral("Images\\Background.png"),
                              QStringLiteral("Images\\Caption.png"),
                              QStringLiteral("Images\\Logo.png"), window.rect());
    }
    for (const QPoint& p : {QPoint(5, 5), QPoint(300, 300), QPoint(25, 20), QPoint(650, 440)}) {
        EXPECT_NE(bitmap.pixel(p), QColor(Qt::magenta).rgb()) << p.x() << "," << p.y();
    }
    // The logo's blue glass sits at (10, 5) + 30 x 30.
    const QColor logo = bitmap.pixelColor(22, 17);
    EXPECT_GT(logo.blue(), logo.red());
}

}  // namespace
