/*
 * Plays a decoded GIF on a canvas the size of its logical screen, drawn scaled to fit over the
 * control's background. Load and LoadFromResource end in LoadFromData, which decodes the bytes and
 * makes a clear canvas. Draw shows frame 0 and, when there is more than one frame, starts a thread
 * that runs Animate. That thread and the widget's thread share m_canvas and m_saved under
 * m_canvasLock, and m_bStop under m_stopLock. Stop sets the flag, wakes the wait and joins; it
 * runs before the animation is replaced and in the destructor.
 */
#include "lumetta/skin/PictureEx.h"

#include <QFile>
#include <QPainter>
#include <chrono>

namespace skin {

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent), CSkinnedControl(this) {}

CPictureEx::~CPictureEx() {
    Stop();
}

bool CPictureEx::Load(const QString& file) {
    QString path = file;
    // Backslashes become forward slashes, so a Windows-style path opens with QFile.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile in(path);
    // A file that will not open is decoded as empty bytes, so Load returns false.
    return LoadFromData(in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray());
}

bool CPictureEx::LoadFromResource(int id) {
    // E.g. id 7 loads the Qt resource :/GIF/7.
    return Load(QStringLiteral(":/GIF/%1").arg(id));
}

bool CPictureEx::LoadFromData(const QByteArray& data) {
    // UnLoad stops any running thread before m_animation is replaced, since Animate reads it
    // without a lock.
    UnLoad();
    m_animation = DecodeGif(data);
    if (m_animation.frames.isEmpty()) {
        return false;
    }
    std::lock_guard lock(m_canvasLock);
    m_canvas = QImage(m_animation.screen, QImage::Format_ARGB32_Premultiplied);
    m_canvas.fill(Qt::transparent);
    return true;
}

void CPictureEx::SetBackground(const QImage& background) {
    TakeBackground(background);
    update();
}

int CPictureEx::FrameDelayMs(int delay) {
    // Delays of 4 hundredths or less, 0 included, become 100 ms; the rest convert from hundredths,
    // e.g. 7 gives 70 ms.
    return delay <= 4 ? 100 : delay * 10;
}

bool CPictureEx::Draw() {
    // Stopping first means at most one animation thread runs, and Draw can restart from frame 0.
    Stop();
    if (m_animation.frames.isEmpty()) {
        return false;
    }
    ClearCanvas();
    // The first frame shows at once; the thread takes over from there.
    DrawFrame(0);
    update();
    if (m_animation.frames.size() > 1) {
        {
            std::lock_guard lock(m_stopLock);
            // The flag is cleared under its lock before the thread starts; otherwise, after an
            // earlier Stop, WaitForStop would return at once.
            m_bStop = false;
        }
        m_thread = std::thread([this] { Animate(); });
    }
    return true;
}

void CPictureEx::Stop() {
    // With no thread running there is nothing to wake or join.
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_stopLock);
        m_bStop = true;
    }
    // The notify makes a wait in progress return now rather than after the frame's delay, and join
    // then waits for Animate to return.
    m_stopEvent.notify_all();
    m_thread.join();
}

void CPictureEx::UnLoad() {
    Stop();
    m_animation = GifAnimation();
    {
        std::lock_guard lock(m_canvasLock);
        m_canvas = QImage();
        m_saved = QImage();
    }
    update();
}

bool CPictureEx::WaitForStop(int milliseconds) {
    std::unique_lock lock(m_stopLock);
    // Returns true when stopped and false when the delay ran out; the predicate also catches a
    // stop that was set before the wait began.
    return m_stopEvent.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return m_bStop; });
}

void CPictureEx::RequestRepaint() {
    // The thread never paints a widget itself: the control repaints on its own
    // thread. A request still queued when the control is destroyed is dropped.
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

void CPictureEx::Animate() {
    // Frame 0 is already drawn. Each frame stays for its delay, is disposed
    // of, and the next is drawn; after the last the canvas is cleared and the
    // animation starts again.
    const int count = static_cast<int>(m_animation.frames.size());
    for (int i = 0;;) {
        // E.g. with 3 frames: wait frame 0's delay, dispose 0, draw 1; wait, dispose 1, draw 2;
        // wait, dispose 2, clear, draw 0 again.
        if (WaitForStop(FrameDelayMs(m_animation.frames[i].delay))) {
            return;
        }
        DisposeFrame(i);
        if (++i == count) {
            ClearCanvas();
            i = 0;
        }
        DrawFrame(i);
        RequestRepaint();
    }
}

template <typename Step>
void CPictureEx::OnCanvas(int index, Step step) {
    // An index out of range or a null canvas does nothing.
    if (index < 0 || index >= m_animation.frames.size()) {
        return;
    }
    const GifFrame& frame = m_animation.frames[index];
    std::lock_guard lock(m_canvasLock);
    if (m_canvas.isNull()) {
        return;
    }
    QPainter painter(&m_canvas);
    step(frame, QRect(frame.position, frame.image.size()), painter);
}

void CPictureEx::DrawFrame(int index) {
    OnCanvas(index, [this](const GifFrame& frame, const QRect& area, QPainter& painter) {
        // For disposal 3, the area under the frame is saved before the frame is drawn, so
        // DisposeFrame can put it back.
        if (frame.disposal == 3) {
            m_saved = m_canvas.copy(area);
        }
        painter.drawImage(frame.position, frame.image);
    });
}

void CPictureEx::DisposeFrame(int index) {
    OnCanvas(index, [this](const GifFrame& frame, const QRect& area, QPainter& painter) {
        // Source mode replaces pixels instead of blending, so the transparent fill and the saved
        // image both wipe out what the frame drew. Disposal 0 or 1 leaves the frame on the canvas.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (frame.disposal == 3 && !m_saved.isNull()) {
            painter.drawImage(frame.position, m_saved);
        } else if (frame.disposal == 2) {
            painter.fillRect(area, Qt::transparent);
        }
    });
}

void CPictureEx::ClearCanvas() {
    std::lock_guard lock(m_canvasLock);
    if (!m_canvas.isNull()) {
        m_canvas.fill(Qt::transparent);
    }
}

QImage CPictureEx::Canvas() const {
    std::lock_guard lock(m_canvasLock);
    // Returns a copy, so the caller's image is untouched by later drawing on the thread.
    return m_canvas.copy();
}

void CPictureEx::paintEvent(QPaintEvent*) {
    FollowGeometry();
    QPainter painter(this);
    if (!m_under.isNull()) {
        painter.drawImage(0, 0, m_under);
    }
    // Held while drawing, so the thread cannot change the canvas partway through a paint.
    std::lock_guard lock(m_canvasLock);
    if (!m_canvas.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled to keep its aspect ratio and centred; e.g. a 100 by 50 canvas in a 200 by 200
        // control is drawn 200 by 100 at (0,50).
        const QSize fitted = m_canvas.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.drawImage(target, m_canvas);
    }
}

}  // namespace skin
