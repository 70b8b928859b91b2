#include "lumetta/capture_window/ShowTimerDlg.h"

#include <QPainter>
#include <QShowEvent>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Regions.h"

namespace {
const char* const kPictures[] = {"new3.png", "new2.png", "new1.png"};
constexpr int kPictureCount = 3;
}  // namespace

CShowTimerDlg::CShowTimerDlg(const QString& imagesFolder, QWidget* parent)
    : ui::Window(parent, Qt::Tool | Qt::FramelessWindowHint), m_imagesFolder(imagesFolder) {
    setFixedSize(ui::DluSize(kWidthDlu, kHeightDlu));
}

QRegion CShowTimerDlg::ShapeOf(const QImage& bitmap) {
    return ui::RegionWhereNot(bitmap.convertToFormat(QImage::Format_ARGB32),
                              qRgba(255, 255, 255, 255));
}

void CShowTimerDlg::showEvent(QShowEvent* event) {
    ui::Window::showEvent(event);
    if (m_bStarted) {
        return;
    }
    m_bStarted = true;
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_picture = 0;
    SetTimer(kTimerId, m_tickMs);
    DrawPicture(m_picture);
}

void CShowTimerDlg::DrawPicture(int index) {
    m_bitmap = QImage(size(), QImage::Format_ARGB32);
    const QImage picture(m_imagesFolder + u'/' + QLatin1String(kPictures[index]));
    if (picture.isNull()) {
        // Opaque white is what the shape cuts away: a missing picture shows
        // nothing for its second rather than a blank box.
        m_bitmap.fill(qRgba(255, 255, 255, 255));
    } else {
        m_bitmap.fill(Qt::transparent);
        QPainter painter(&m_bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_bitmap.rect(), picture);
    }
    const QRegion shape = ShapeOf(m_bitmap);
    // A fully white picture would leave no shape; an empty region would
    // show the whole rectangle, so an empty second stays invisible instead.
    if (shape.isEmpty()) {
        SetWindowRegion(QRegion(0, 0, 1, 1));
    } else {
        SetWindowRegion(shape);
    }
    update();
}

void CShowTimerDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
}

void CShowTimerDlg::OnTimer(ui::UINT id) {
    if (id != kTimerId) {
        return;
    }
    ++m_picture;
    if (m_picture >= kPictureCount) {
        KillTimer(kTimerId);
        EndDialog(ui::IDOK);
        return;
    }
    DrawPicture(m_picture);
}
