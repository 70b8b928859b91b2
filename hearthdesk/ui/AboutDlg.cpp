/*
 * Builds the About box, a fixed-size dialog of four labels and an OK button. Each control is
 * placed in dialog units by ui::PlaceControl under a numeric control id, and OK is the default
 * button, so Enter closes the dialog with IDOK.
 */
#include "hearthdesk/ui/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

namespace hearthdesk {

QString ProgramVersionText() {
    return QString::asprintf("%d.%d.%d.%d", HEARTHDESK_VERSION_MAJOR, HEARTHDESK_VERSION_MINOR,
                             HEARTHDESK_VERSION_PATCH, HEARTHDESK_VERSION_TWEAK);
}

CAboutDlg::CAboutDlg(QWidget* owner) : ui::Window(owner, Qt::Dialog) {
    setWindowTitle(QStringLiteral("About"));
    // The size is in dialog units, converted to pixels by ui::DluSize.
    setFixedSize(ui::DluSize(223, 108));
    struct Row {
        int id;
        QString text;
        int left, top, width, height;
    };
    const Row rows[] = {
        {1024, QStringLiteral("Hearthdesk"), 14, 12, 190, 10},
        {1025, QStringLiteral("The task launcher of the home server."), 14, 28, 190, 10},
        {1027, QStringLiteral("Copyright (C) Orla. All rights reserved."), 14, 44, 190, 10},
        {kVersionId, ProgramVersionText(), 14, 60, 190, 10},
    };
    for (const Row& row : rows) {
        auto* label = new QLabel(row.text, this);
        ui::PlaceControl(label, row.id, row.left, row.top, row.width, row.height);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ui::PlaceControl(ok, ui::IDOK, 166, 84, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(ui::IDOK); });
}

}  // namespace hearthdesk
