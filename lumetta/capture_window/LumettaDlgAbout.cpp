/*
 * Builds the About box: a fixed-size dialog showing the owner's window icon, the name-and-version
 * line from AboutText, and a default OK button that ends the dialog with IDOK.
 */
#include "lumetta/capture_window/LumettaDlgAbout.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

CAboutDlg::CAboutDlg(QWidget* owner) : ui::Window(owner, Qt::Dialog) {
    setWindowTitle(QStringLiteral("About Lumetta"));
    setFixedSize(ui::DluSize(210, 62));
    auto* icon = new QLabel(this);
    ui::PlaceControl(icon, 0, 14, 14, 21, 20);
    // Without an owner, or with one that has no icon, the icon label stays empty.
    if (owner != nullptr && !owner->windowIcon().isNull()) {
        icon->setPixmap(owner->windowIcon().pixmap(icon->size()));
    }
    auto* text = new QLabel(AboutText(), this);
    ui::PlaceControl(text, IDC_ABOUT_TEXT, 42, 14, 160, 8);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ui::PlaceControl(ok, ui::IDOK, 153, 41, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(ui::IDOK); });
}
