#pragma once
// GIF frames through giflib: each frame's picture, place on the logical
// screen, delay (hundredths of a second) and disposal method. A file cut
// short gives the frames that were complete.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QVector>

namespace skin {

struct GifFrame {
    QImage image;  // ARGB, transparent where the frame is transparent
    QPoint position;
    int delay = 0;     // hundredths of a second
    int disposal = 0;  // 0 or 1 keep, 2 restore background, 3 restore previous
};

struct GifAnimation {
    QSize screen;
    QVector<GifFrame> frames;
};

// What one animation may decode to. A few hundred bytes of GIF can describe
// gigabytes of frames; a picture control needs far less than these, so an
// animation over either is refused whole before its excess is decoded.
constexpr int kMaxGifFrames = 1000;
constexpr long long kMaxGifPixels = 32LL * 1024 * 1024;  // all frames together

// Decodes GIF bytes; no frames when the data is not a GIF or is over the
// limits above.
GifAnimation DecodeGif(const QByteArray& data);

}  // namespace skin
