/*
 * Builds a window that poses each skinned control in a fixed state over one shared background. The
 * constructor first paints the window skin into m_background at the window's fixed size. The three
 * Build steps then create the controls, each handed that background and listed by name in
 * m_controls. A control is posed by sending it enter, key or mouse events, or by setting it down,
 * disabled, checked or active. paintEvent only copies m_background, and WindowProc turns clicks on
 * the two window boxes into close and minimise.
 */
#include "lumetta/skin/gallery/SkinGallery.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/ComboDropDown.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/PictureEx.h"
#include "lumetta/skin/ProgressbarEX.h"
#include "lumetta/skin/SliderControl.h"
#include "lumetta/skin/SystemMenuButtons.h"
#include "lumetta/skin/WindowSkin.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace skin {

namespace {

// Ids set on the gallery's own window boxes; WindowProc compares them with the low word of a
// WM_COMMAND.
constexpr int kCloseBox = 1081;
constexpr int kMinimiseBox = 1080;

// Puts a control in its hover state as the pointer entering it would.
void Hover(QWidget* control) {
    // The local, scene and global positions are all (1,1), a point just inside the control.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(control, &enter);
}

}  // namespace

CSkinGallery::CSkinGallery(QWidget* parent)
    : ui::Window(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Lumetta skin gallery"));
    setFixedSize(ui::DluSize(436, 300));
    SetDragEverywhere();

    // Made after setFixedSize so it has the window's size; the black fill remains wherever the
    // pictures leave the image uncovered or fail to load.
    m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::black);
    {
        QPainter graphics(&m_background);
        PaintWindowSkin(this, graphics, windowTitle(), QStringLiteral("Images\\Background.png"),
                        QStringLiteral("Images\\Caption.png"), QStringLiteral("Images\\Logo.png"),
                        rect());
    }
    BuildButtons();
    BuildInputs();
    BuildStatics();
}

CSkinGallery::~CSkinGallery() = default;

template <typename Control, typename... Args>
Control* CSkinGallery::Add(const QString& name, const QRect& where, Args&&... args) {
    // The control is a child of the gallery, which deletes it along with itself; m_controls keeps
    // only the name and pointer. The extra arguments follow the parent, so Control's constructor
    // must take the parent first.
    auto* control = new Control(this, std::forward<Args>(args)...);
    control->setGeometry(where);
    m_controls.push_back({name, control});
    return control;
}

void CSkinGallery::BuildButtons() {
    const QString states[] = {QStringLiteral("normal"), QStringLiteral("hover"),
                              QStringLiteral("pressed"), QStringLiteral("disabled")};
    const char* icons[] = {"Images\\Icon_Settings.png", "Images\\Icon_RecordVideo.png",
                           "Images\\Icon_SnapShot.png", "Images\\Icon_BurstImage.png"};
    // One column per state: column i puts the text button at x 20 + 60i and the image button at 20
    // + 100i dialog units, e.g. 140 and 220 for pressed.
    for (int i = 0; i < 4; ++i) {
        auto* plain =
            Add<CButtonEx>("CButtonEx " + states[i], ui::DluRect(20 + 60 * i, 34, 54, 14));
        plain->SetTextAndBackground(states[i], m_background);
        auto* image = Add<CMyImageButton>("CMyImageButton " + states[i],
                                          ui::DluRect(20 + 100 * i, 56, 94, 18));
        image->SetIconFile(QString::fromLatin1(icons[i]));
        image->SetTextAndBackground(states[i], m_background);
        // Both casts give the initializer list a single element type.
        for (CButtonEx* button : {static_cast<CButtonEx*>(plain), static_cast<CButtonEx*>(image)}) {
            if (i == 1) {
                Hover(button);
            } else if (i == 2) {
                button->setDown(true);
            } else if (i == 3) {
                button->setEnabled(false);
            }
        }
    }

    const QString checks[] = {QStringLiteral("unchecked"), QStringLiteral("focus"),
                              QStringLiteral("checked")};
    // The second box gets only an enter event; the third is checked.
    for (int i = 0; i < 3; ++i) {
        auto* box = Add<CCheckbox>("CCheckbox " + checks[i], ui::DluRect(20 + 70 * i, 82, 64, 12));
        box->SetTextAndBackground(checks[i], m_background);
        if (i == 1) {
            Hover(box);
        } else if (i == 2) {
            box->SetCheck(true);
        }
    }

    const char* boxStates[] = {"normal", "highlighted", "active"};
    for (int i = 0; i < 3; ++i) {
        auto* box = Add<CSystemMenuButtons>(QStringLiteral("CSystemMenuButtons ") + boxStates[i],
                                            ui::DluRect(240 + 22 * i, 82, 17, 14));
        box->SetPictureFile(QStringLiteral("Images\\minimizeapp.png"), m_background);
        if (i == 1) {
            Hover(box);
        } else if (i == 2) {
            box->SetActive(true);
        }
    }
    // The gallery's own window boxes, as the program's windows have them.
    auto* minimise =
        Add<CSystemMenuButtons>("CSystemMenuButtons minimise", ui::DluRect(397, 1, 17, 14));
    // The id lets WindowProc recognise a click on this box; the close box gets kCloseBox the same
    // way.
    ui::SetControlId(minimise, kMinimiseBox);
    minimise->SetPictureFile(QStringLiteral("Images\\minimizeapp.png"), m_background);
    auto* close = Add<CSystemMenuButtons>("CSystemMenuButtons close", ui::DluRect(412, 1, 17, 14));
    ui::SetControlId(close, kCloseBox);
    close->SetPictureFile(QStringLiteral("Images\\closeapp.png"), m_background);
}

void CSkinGallery::BuildInputs() {
    auto* idle = Add<CInputText>("CInputText idle", ui::DluRect(20, 104, 120, 12));
    idle->SetTextAndBackground(QStringLiteral("idle text"), m_background);
    auto* editing = Add<CInputText>("CInputText editing", ui::DluRect(150, 104, 120, 12));
    editing->SetTextAndBackground(QStringLiteral("editing text"), m_background);
    // An End key press is delivered as if typed; it is the only thing that sets this field apart
    // from the idle one.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(editing, &key);

    const char* comboStates[] = {"normal", "hover", "pressed"};
    CComboEx* longList = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* combo = Add<CComboEx>(QStringLiteral("CComboEx ") + comboStates[i],
                                    ui::DluRect(20 + 135 * i, 124, 125, 12));
        combo->SetBackground(m_background);
        // The first combo gets 3 items and the others 10, and SetCurSel(i) selects item i, so each
        // selection falls within its list.
        for (int item = 1; item <= (i == 0 ? 3 : 10); ++item) {
            combo->AddString(QStringLiteral("Camera %1").arg(item));
        }
        combo->SetCurSel(i);
        // Ends as the third combo, whose 10 items fill the drop-down list below.
        longList = combo;
        if (i == 1) {
            Hover(combo);
        } else if (i == 2) {
            combo->setDown(true);
        }
    }

    // The parts of an open drop-down, shown in place: the list with its
    // hovered item and the scroll bar beside it.
    const QRect dropDown = ui::DluRect(300, 206, 110, 60);
    QStringList items;
    for (int item = 0; item < longList->GetCount(); ++item) {
        items << longList->GetItemText(item);
    }
    // The list is narrowed by ScaleX(14) and the bar takes that strip at the right: with
    // dropDown.right() at 819 and s = ScaleX(14), the bar spans x 820 - s to 819.
    auto* list =
        Add<CMyList>("CMyList", dropDown.adjusted(0, 0, -ui::ScaleX(14), 0), longList, items);
    // One item height plus 5 pixels down, a point past the first kItemHeight pixels of the list,
    // so the pointer rests over a row below the first.
    const QPointF over(5, CComboEx::kItemHeight + 5);
    QMouseEvent move(QEvent::MouseMove, over, list->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
    auto* bar = Add<CShinyNoirScrollBar>(
        "CShinyNoirScrollBar", QRect(dropDown.right() + 1 - ui::ScaleX(14), dropDown.top(),
                                     ui::ScaleX(14), dropDown.height()));
    // The range ends at the list's largest top index, so the bar scrolls as far as the list can.
    bar->SetScrollRange(0, list->MaxTopIndex());
}

void CSkinGallery::BuildStatics() {
    auto* label = Add<CMyText>("CMyText label", ui::DluRect(20, 146, 120, 11));
    label->SetTextAndBackground(QStringLiteral("A label over the skin"), m_background);
    auto* link = Add<CMyText>("CMyText link", ui::DluRect(150, 146, 120, 11));
    link->SetTextAndBackground(QStringLiteral("A link label"), m_background,
                               Qt::AlignLeft | Qt::AlignVCenter, kLinkMarker);
    auto* centred = Add<CMyText>("CMyText centred", ui::DluRect(280, 146, 120, 11));
    centred->SetTextAndBackground(QStringLiteral("centred"), m_background, Qt::AlignCenter);

    auto* group = Add<CGroupBox>("CGroupBox", ui::DluRect(20, 162, 180, 40));
    group->SetTextAndBackground(QStringLiteral("Group"), m_background);

    // Positions 0, 50 and 100 in a 0..100 range; by DoneWidth's formula the middle slider's done
    // part is (50 - 0) * 100 / (100 - 0) = 50 percent of its channel.
    for (int i = 0; i < 3; ++i) {
        auto* slider = Add<CSliderControl>(QStringLiteral("CSliderControl %1%").arg(i * 50),
                                           ui::DluRect(210 + 70 * i, 166, 64, 12));
        slider->SetRange(0, 100);
        slider->SetPos(i * 50);
        slider->SetBackground(m_background);
        auto* bar = Add<CProgressbarEX>(QStringLiteral("CProgressbarEX %1%").arg(i * 50),
                                        ui::DluRect(210 + 70 * i, 186, 64, 8));
        bar->SetRange(0, 100);
        bar->SetPos(i * 50);
        bar->SetBackground(m_background);
    }

    auto* picture = Add<CPictureEx>("CPictureEx", ui::DluRect(20, 214, 14, 12));
    picture->SetBackground(m_background);
    // The picture comes from the program's resources and is then drawn once here.
    picture->LoadFromResource(CPictureEx::kRecordingIndicator);
    picture->Draw();
}

// Closes or minimises for the two window boxes, then passes every message, these included, on to
// the base window.
ui::LRESULT CSkinGallery::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_COMMAND && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        if (ui::LOWORD(wParam) == kCloseBox) {
            close();
        } else if (ui::LOWORD(wParam) == kMinimiseBox) {
            showMinimized();
        }
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

// Only the background is copied; each control paints itself over it.
void CSkinGallery::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

}  // namespace skin
