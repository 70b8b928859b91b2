// Draws the pictures, the recording indicator and the shutter sound of the
// webcam program into a folder (lumetta/data/Images), all from code so that
// every asset is our own. Run: lumetta-make-images <folder>
// (with QT_QPA_PLATFORM=offscreen where there is no display).

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/dshow/Dib.h"

namespace {

const QColor kAccent(0x00, 0x7C, 0xC7);
const QColor kLightAccent(0x00, 0x94, 0xEE);
const QColor kDarkBlue(0x14, 0x43, 0x63);

QImage NewImage(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void Smooth(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

bool Save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Dark, faintly textured window face with a blue glow low down.
QImage Background() {
    QImage image = NewImage(654, 444);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0, QColor(0x2B, 0x2E, 0x34));
    face.setColorAt(0.55, QColor(0x17, 0x19, 0x1D));
    face.setColorAt(1, QColor(0x0B, 0x0C, 0x0F));
    p.fillRect(image.rect(), face);
    QRadialGradient glow(QPointF(image.width() * 0.5, image.height() * 1.05), image.width() * 0.7);
    glow.setColorAt(0, QColor(0x00, 0x7C, 0xC7, 90));
    glow.setColorAt(1, QColor(0x00, 0x7C, 0xC7, 0));
    p.fillRect(image.rect(), glow);
    // Fine diagonal brushing, barely visible.
    p.setPen(QPen(QColor(255, 255, 255, 6), 1));
    for (int x = -image.height(); x < image.width(); x += 4) {
        p.drawLine(x, 0, x + image.height(), image.height());
    }
    // A sheen across the upper third.
    QLinearGradient sheen(0, 0, 0, image.height() / 3.0);
    sheen.setColorAt(0, QColor(255, 255, 255, 24));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 0, image.width(), image.height() / 3), sheen);
    return image;
}

// The caption strip: glossy dark band with an accent line at its foot.
QImage Caption() {
    QImage image = NewImage(654, 40);
    QPainter p(&image);
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, QColor(0x46, 0x4B, 0x54));
    band.setColorAt(0.48, QColor(0x25, 0x28, 0x2E));
    band.setColorAt(0.52, QColor(0x14, 0x16, 0x1A));
    band.setColorAt(1, QColor(0x0E, 0x10, 0x13));
    p.fillRect(image.rect(), band);
    QLinearGradient line(0, 0, image.width(), 0);
    line.setColorAt(0, QColor(0x00, 0x7C, 0xC7, 0));
    line.setColorAt(0.5, kLightAccent);
    line.setColorAt(1, QColor(0x00, 0x7C, 0xC7, 0));
    p.fillRect(QRect(0, 38, image.width(), 2), line);
    return image;
}

// A camera lens: rings of glass in the accent blues with a highlight.
QImage Logo() {
    QImage image = NewImage(64, 64);
    QPainter p(&image);
    Smooth(p);
    QRadialGradient ring(QPointF(32, 32), 31);
    ring.setColorAt(0.80, QColor(0x50, 0x55, 0x5E));
    ring.setColorAt(1.0, QColor(0x15, 0x17, 0x1A));
    p.setBrush(ring);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1.5));
    p.drawEllipse(QPointF(32, 32), 30, 30);
    QRadialGradient glass(QPointF(26, 24), 24);
    glass.setColorAt(0, kLightAccent);
    glass.setColorAt(0.6, kAccent);
    glass.setColorAt(1, kDarkBlue);
    p.setBrush(glass);
    p.setPen(QPen(QColor(0x03, 0x03, 0x03), 2));
    p.drawEllipse(QPointF(32, 32), 20, 20);
    p.setBrush(QColor(0x03, 0x10, 0x1C));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(32, 32), 8, 8);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(25, 24), 5, 3.5);
    return image;
}

// Icons are drawn light on transparent, with a soft dark shadow.
void Shadowed(QImage& image, const std::function<void(QPainter&, bool)>& draw) {
    QImage shadow = NewImage(image.width(), image.height());
    {
        QPainter p(&shadow);
        Smooth(p);
        p.translate(1.5, 2);
        draw(p, true);
    }
    QPainter p(&image);
    Smooth(p);
    p.setOpacity(0.45);
    p.drawImage(0, 0, shadow);
    p.setOpacity(1);
    draw(p, false);
}

QColor Ink(bool shadow, QColor colour) {
    return shadow ? QColor(0, 0, 0) : colour;
}

QImage Gear() {
    QImage image = NewImage(64, 64);
    Shadowed(image, [](QPainter& p, bool shadow) {
        QPainterPath gear;
        const QPointF c(32, 32);
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            tooth.addRoundedRect(QRectF(-5, -28, 10, 14), 2, 2);
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotate(i * 45);
            gear += t.map(tooth);
        }
        QPainterPath body;
        body.addEllipse(c, 19, 19);
        gear += body;
        QPainterPath hole;
        hole.addEllipse(c, 7.5, 7.5);
        gear -= hole;
        QLinearGradient metal(0, 6, 0, 58);
        metal.setColorAt(0, shadow ? QColor(0, 0, 0) : QColor(0xF4, 0xF6, 0xF8));
        metal.setColorAt(1, shadow ? QColor(0, 0, 0) : QColor(0x9C, 0xA6, 0xB0));
        p.fillPath(gear, metal);
    });
    return image;
}

QImage RecordIcon(bool stop) {
    QImage image = NewImage(64, 64);
    Shadowed(image, [stop](QPainter& p, bool shadow) {
        p.setPen(QPen(Ink(shadow, QColor(0xE8, 0xEC, 0xF0)), 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 26, 26);
        QRadialGradient red(QPointF(27, 25), 22);
        red.setColorAt(0, shadow ? QColor(0, 0, 0) : QColor(0xFF, 0x7A, 0x6E));
        red.setColorAt(1, shadow ? QColor(0, 0, 0) : QColor(0xB3, 0x12, 0x0A));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        if (stop) {
            p.drawRoundedRect(QRectF(19, 19, 26, 26), 4, 4);
        } else {
            p.drawEllipse(QPointF(32, 32), 16, 16);
        }
    });
    return image;
}

void CameraBody(QPainter& p, bool shadow, const QRectF& body) {
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, shadow ? QColor(0, 0, 0) : QColor(0xF4, 0xF6, 0xF8));
    metal.setColorAt(1, shadow ? QColor(0, 0, 0) : QColor(0xA0, 0xAA, 0xB4));
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath hump;
    hump.addRoundedRect(
        QRectF(body.center().x() - body.width() * 0.18, body.top() - body.height() * 0.22,
               body.width() * 0.36, body.height() * 0.3),
        3, 3);
    path += hump;
    const QPointF centre = body.center() + QPointF(0, body.height() * 0.06);
    const qreal r = body.height() * 0.34;
    QPainterPath lens;
    lens.addEllipse(centre, r, r);
    p.fillPath(path - lens, metal);
    QRadialGradient glass(centre - QPointF(r / 3, r / 3), r);
    glass.setColorAt(0, shadow ? QColor(0, 0, 0) : kLightAccent);
    glass.setColorAt(1, shadow ? QColor(0, 0, 0) : kDarkBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(centre, r * 0.78, r * 0.78);
}

QImage SnapShotIcon() {
    QImage image = NewImage(64, 64);
    Shadowed(image, [](QPainter& p, bool shadow) { CameraBody(p, shadow, QRectF(6, 18, 52, 36)); });
    return image;
}

QImage BurstIcon() {
    QImage image = NewImage(64, 64);
    Shadowed(image, [](QPainter& p, bool shadow) {
        // Two frames behind the camera stand for the series of photos.
        for (int i = 2; i >= 1; --i) {
            p.setPen(QPen(Ink(shadow, QColor(0xE8, 0xEC, 0xF0, 110 + 50 * (2 - i))), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(6 + 6 * i, 14 - 5 * i, 44, 32), 4, 4);
        }
        CameraBody(p, shadow, QRectF(4, 26, 44, 30));
    });
    return image;
}

// Countdown digit on opaque white; the window's shape keeps what is not white.
QImage Countdown(int digit) {
    QImage image = NewImage(152, 153, Qt::white);
    QPainter p(&image);
    Smooth(p);
    const QPointF c(76, 76.5);
    QRadialGradient disc(c - QPointF(22, 26), 90);
    disc.setColorAt(0, kLightAccent);
    disc.setColorAt(0.55, kAccent);
    disc.setColorAt(1, kDarkBlue);
    p.setPen(QPen(QColor(0x1A, 0x1A, 0x1A), 4));
    p.setBrush(disc);
    p.drawEllipse(c, 70, 70);
    QLinearGradient gloss(0, 8, 0, 76);
    gloss.setColorAt(0, QColor(255, 255, 255, 120));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawEllipse(QRectF(24, 10, 104, 62));
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(96);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QRectF(3, 5, 152, 153), Qt::AlignCenter, QString::number(digit));
    p.setPen(QColor(0xFA, 0xEB, 0xD7));
    p.drawText(QRectF(0, 0, 152, 153), Qt::AlignCenter, QString::number(digit));
    return image;
}

enum class Media { Play, Pause, Stop };

QImage MediaIcon(Media kind) {
    QImage image = NewImage(64, 64);
    Shadowed(image, [kind](QPainter& p, bool shadow) {
        QLinearGradient ink(0, 12, 0, 52);
        ink.setColorAt(0, shadow ? QColor(0, 0, 0) : QColor(0xFF, 0xFF, 0xFF));
        ink.setColorAt(1, shadow ? QColor(0, 0, 0) : QColor(0xB8, 0xD8, 0xF0));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        switch (kind) {
            case Media::Play: {
                const QPointF tri[] = {{20, 12}, {52, 32}, {20, 52}};
                p.drawPolygon(tri, 3);
                break;
            }
            case Media::Pause:
                p.drawRoundedRect(QRectF(16, 12, 12, 40), 3, 3);
                p.drawRoundedRect(QRectF(36, 12, 12, 40), 3, 3);
                break;
            case Media::Stop:
                p.drawRoundedRect(QRectF(14, 14, 36, 36), 4, 4);
                break;
        }
    });
    return image;
}

enum class Check { Disable, Focus, Checked };

QImage CheckBox(Check kind) {
    QImage image = NewImage(24, 24);
    QPainter p(&image);
    Smooth(p);
    const QRectF box(1.5, 1.5, 21, 21);
    QLinearGradient face(0, 0, 0, 24);
    if (kind == Check::Checked) {
        face.setColorAt(0, kLightAccent);
        face.setColorAt(1, kDarkBlue);
    } else {
        face.setColorAt(0, QColor(0x3A, 0x3A, 0x3A));
        face.setColorAt(1, QColor(0x03, 0x03, 0x03));
    }
    p.setBrush(face);
    p.setPen(QPen(kind == Check::Disable ? QColor(0x64, 0x64, 0x64) : kLightAccent,
                  kind == Check::Focus ? 2 : 1.2));
    p.drawRoundedRect(box, 4, 4);
    if (kind == Check::Checked) {
        QPainterPath tick;
        tick.moveTo(6, 12.5);
        tick.lineTo(10.5, 17);
        tick.lineTo(18, 7);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return image;
}

QImage WindowBox(bool close) {
    QImage image = NewImage(26, 22);
    Shadowed(image, [close](QPainter& p, bool shadow) {
        p.setPen(QPen(Ink(shadow, QColor(0xF0, 0xF0, 0xF0)), 2.4, Qt::SolidLine, Qt::RoundCap));
        if (close) {
            p.drawLine(QPointF(8, 6), QPointF(18, 16));
            p.drawLine(QPointF(18, 6), QPointF(8, 16));
        } else {
            p.drawLine(QPointF(8, 15), QPointF(18, 15));
        }
    });
    return image;
}

// --- The recording indicator: a GIF written by our own small LZW encoder. ---

void PutLe16(QByteArray& out, int value) {
    dib::AppendLittleEndian(out, static_cast<std::uint32_t>(value), 2);
}

// LZW-compresses indices (all < 1 << minCodeSize) into GIF data sub-blocks.
QByteArray LzwBlocks(const std::vector<int>& indices, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    QByteArray bytes;
    quint32 bitBuffer = 0;
    int bitCount = 0;
    int codeSize = minCodeSize + 1;
    auto put = [&](int code) {
        bitBuffer |= static_cast<quint32>(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            bytes.append(static_cast<char>(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    int next = end + 1;
    put(clear);
    int prefix = -1;
    for (int index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        auto found = table.find({prefix, index});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table[{prefix, index}] = next++;
            if (next > (1 << codeSize) && codeSize < 12) {
                ++codeSize;
            }
        } else {
            put(clear);
            table.clear();
            next = end + 1;
            codeSize = minCodeSize + 1;
        }
        prefix = index;
    }
    if (prefix >= 0) {
        put(prefix);
    }
    put(end);
    if (bitCount > 0) {
        bytes.append(static_cast<char>(bitBuffer & 0xFF));
    }
    QByteArray blocks;
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray chunk = bytes.mid(at, 255);
        blocks.append(static_cast<char>(chunk.size()));
        blocks.append(chunk);
    }
    blocks.append('\0');
    return blocks;
}

// A red light that glows up and dims, on a transparent 20 x 20 screen.
QByteArray RecordingGif() {
    // Palette: 0 transparent, then dark to bright reds, ring grey, white.
    const QRgb palette[8] = {qRgb(0, 0, 0),          qRgb(0x5A, 0x08, 0x06), qRgb(0x9A, 0x10, 0x0A),
                             qRgb(0xD0, 0x1A, 0x10), qRgb(0xFF, 0x3B, 0x2E), qRgb(0xFF, 0x8A, 0x7E),
                             qRgb(0x46, 0x46, 0x46), qRgb(0xFF, 0xFF, 0xFF)};
    QByteArray gif("GIF89a");
    PutLe16(gif, 20);
    PutLe16(gif, 20);
    gif.append(static_cast<char>(0xF2));  // global colour table of 8 entries
    gif.append('\0');
    gif.append('\0');
    for (QRgb c : palette) {
        gif.append(static_cast<char>(qRed(c)));
        gif.append(static_cast<char>(qGreen(c)));
        gif.append(static_cast<char>(qBlue(c)));
    }
    // Loop for ever.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    const int brightness[] = {1, 2, 3, 4, 3, 2};
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<int> indices(400, 0);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const double d = std::hypot(x - 9.5, y - 9.5);
                int index = 0;
                if (d <= 6.5) {
                    index = std::max(1, brightness[frame] - (d > 4.5 ? 1 : 0));
                    if (frame == 3 && std::hypot(x - 8, y - 7.5) < 1.8) {
                        index = 5;  // the highlight of the brightest frame
                    }
                } else if (d <= 8.5) {
                    index = 6;
                }
                indices[static_cast<size_t>(y) * 20 + x] = index;
            }
        }
        // Graphics control: restore to background, 15 hundredths, index 0 clear.
        gif.append("\x21\xF9\x04", 3);
        gif.append(static_cast<char>((2 << 2) | 1));
        PutLe16(gif, 15);
        gif.append('\0');
        gif.append('\0');
        gif.append(',');
        PutLe16(gif, 0);
        PutLe16(gif, 0);
        PutLe16(gif, 20);
        PutLe16(gif, 20);
        gif.append('\0');
        gif.append(static_cast<char>(3));  // minimum code size
        gif.append(LzwBlocks(indices, 3));
    }
    gif.append(';');
    return gif;
}

// --- The shutter sound: two short filtered noise bursts, as a WAV file. ---

QByteArray ShutterWav() {
    const int rate = 22050;
    const int length = rate * 16 / 100;  // 160 ms
    std::vector<qint16> samples(static_cast<size_t>(length));
    quint32 seed = 0x2545F491u;
    double low = 0;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<int>(seed >> 9) % 2001 - 1000) / 1000.0;
        low += 0.35 * (noise - low);  // soften the hiss
        const double t = static_cast<double>(i) / rate;
        // The curtain opens at 0 ms and closes at 70 ms.
        double envelope = std::exp(-t / 0.012);
        if (t >= 0.07) {
            envelope += 0.8 * std::exp(-(t - 0.07) / 0.018);
        }
        const double thump = std::sin(2 * M_PI * 180 * t) * std::exp(-t / 0.02) * 0.3;
        const double value = std::clamp((low * 0.9 + thump) * envelope, -1.0, 1.0);
        samples[static_cast<size_t>(i)] = static_cast<qint16>(value * 30000);
    }
    QByteArray wav("RIFF");
    const int dataBytes = length * 2;
    auto le32 = [&wav](quint32 v) { dib::AppendLittleEndian(wav, v, 4); };
    le32(36 + dataBytes);
    wav.append("WAVEfmt ");
    le32(16);
    PutLe16(wav, 1);  // PCM
    PutLe16(wav, 1);  // mono
    le32(rate);
    le32(rate * 2);
    PutLe16(wav, 2);
    PutLe16(wav, 16);
    wav.append("data");
    le32(dataBytes);
    for (qint16 s : samples)
        PutLe16(wav, static_cast<quint16>(s));
    return wav;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumetta-make-images <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        return 1;
    }
    auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    bool ok = true;
    ok &= Save(Background(), at("Background.png"));
    ok &= Save(Caption(), at("Caption.png"));
    ok &= Save(Logo(), at("Logo.png"));
    ok &= Save(Gear(), at("Icon_Settings.png"));
    ok &= Save(RecordIcon(false), at("Icon_RecordVideo.png"));
    ok &= Save(RecordIcon(true), at("Icon_StopRecording.png"));
    ok &= Save(SnapShotIcon(), at("Icon_SnapShot.png"));
    ok &= Save(BurstIcon(), at("Icon_BurstImage.png"));
    ok &= Save(Countdown(3), at("new3.png"));
    ok &= Save(Countdown(2), at("new2.png"));
    ok &= Save(Countdown(1), at("new1.png"));
    ok &= Save(MediaIcon(Media::Play), at("Play.png"));
    ok &= Save(MediaIcon(Media::Pause), at("Pause.png"));
    ok &= Save(MediaIcon(Media::Stop), at("Stop.png"));
    ok &= Save(CheckBox(Check::Disable), at("Check_Disable.png"));
    ok &= Save(CheckBox(Check::Focus), at("Check_Focus.png"));
    ok &= Save(CheckBox(Check::Checked), at("Check_Checked.png"));
    ok &= Save(WindowBox(false), at("minimizeapp.png"));
    ok &= Save(WindowBox(true), at("closeapp.png"));
    ok &= WriteBytes(at("Recording.gif"), RecordingGif());
    ok &= WriteBytes(at("camera-click-1.wav"), ShutterWav());
    return ok ? 0 : 1;
}
