#include "lumetta/review/PostCaptureDlg.h"

#include <QPushButton>

#include "lumetta/capture_window/CaptureModes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

CPostCaptureDlg::CPostCaptureDlg(int mode, QStringList& files, CXmlStore& strings,
                                 CXmlStore& settings, const QImage& /*background*/, QWidget* parent)
    : ui::Window(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_mode(mode),
      m_files(files),
      m_strings(strings),
      m_settings(settings) {
    setFixedSize(ui::DluSize(435, 261));
    auto* returnButton = new QPushButton(QStringLiteral("Return"), this);
    ui::PlaceControl(returnButton, 1000, 340, 230, 80, 20);
    connect(returnButton, &QPushButton::clicked, this, [this] { EndDialog(ui::IDOK); });
}
