// The program's pictures, drawn with QPainter in the skin's palette.

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

#include "lumetta/skin/SkinCommon.h"
#include "lumetta/skin/tools/Assets.h"

namespace assets {

namespace {

using namespace skin;

// Keeps the colour's hue and sets only its alpha, so a gradient that fades to alpha 0 keeps the
// same blue all the way.
QColor WithAlpha(QRgb colour, int alpha) {
    QColor result = Argb(colour);
    result.setAlpha(alpha);
    return result;
}

// Premultiplied ARGB, transparent unless a fill is given, so pixels left undrawn stay transparent
// in the saved PNG.
QImage NewImage(int w, int h, QColor fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void Smooth(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

// Dark, faintly textured window face with a blue glow low down.
QImage Background() {
    // 654 by 444 pixels, with the face gradient darkening downward through the 0.55 stop to the
    // foot.
    QImage image = NewImage(654, 444);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient face(0, 0, 0, image.height());
    face.setColorAt(0, QColor(0x2B, 0x2E, 0x34));
    face.setColorAt(0.55, QColor(0x17, 0x19, 0x1D));
    face.setColorAt(1, QColor(0x0B, 0x0C, 0x0F));
    p.fillRect(image.rect(), face);
    // The centre lies below the foot (y = 444 * 1.05 = 466.2) with radius 654 * 0.7 = 457.8, so
    // only the top of the circle reaches in and the glow is strongest at the bottom middle.
    QRadialGradient glow(QPointF(image.width() * 0.5, image.height() * 1.05), image.width() * 0.7);
    glow.setColorAt(0, WithAlpha(kAccentBlue, 90));
    glow.setColorAt(1, WithAlpha(kAccentBlue, 0));
    p.fillRect(image.rect(), glow);
    // Fine diagonal brushing, barely visible.
    p.setPen(QPen(QColor(255, 255, 255, 6), 1));
    // Each line runs at 45 degrees from (x, 0) to (x + 444, 444); starting at x = -444 lets the
    // first lines cover the lower-left corner, with one line every 4 pixels.
    for (int x = -image.height(); x < image.width(); x += 4) {
        p.drawLine(x, 0, x + image.height(), image.height());
    }
    // A sheen across the upper third.
    QLinearGradient sheen(0, 0, 0, image.height() / 3.0);
    sheen.setColorAt(0, QColor(255, 255, 255, 24));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    // Rows 0 to 147, the 148 rows of the upper third, matching the gradient that ends at 148.
    p.fillRect(QRect(0, 0, image.width(), image.height() / 3), sheen);
    return image;
}

// The caption strip: glossy dark band with an accent line at its foot.
QImage Caption() {
    QImage image = NewImage(654, 40);
    QPainter p(&image);
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, QColor(0x46, 0x4B, 0x54));
    // The jump from the 0.48 stop to the 0.52 stop makes a hard light-to-dark edge across the
    // middle of the band.
    band.setColorAt(0.48, QColor(0x25, 0x28, 0x2E));
    band.setColorAt(0.52, QColor(0x14, 0x16, 0x1A));
    band.setColorAt(1, QColor(0x0E, 0x10, 0x13));
    p.fillRect(image.rect(), band);
    QLinearGradient line(0, 0, image.width(), 0);
    line.setColorAt(0, WithAlpha(kAccentBlue, 0));
    line.setColorAt(0.5, Argb(kLightAccent));
    line.setColorAt(1, WithAlpha(kAccentBlue, 0));
    // The last two of the 40 rows; the line is brightest in the middle and fades out towards both
    // ends.
    p.fillRect(QRect(0, 38, image.width(), 2), line);
    return image;
}

// A camera lens: rings of glass in the accent blues with a highlight.
QImage Logo() {
    QImage image = NewImage(64, 64);
    QPainter p(&image);
    Smooth(p);
    // A flat inner colour up to 0.80 of the radius, about 24.8 pixels, then darkening to the rim.
    QRadialGradient ring(QPointF(32, 32), 31);
    ring.setColorAt(0.80, QColor(0x50, 0x55, 0x5E));
    ring.setColorAt(1.0, QColor(0x15, 0x17, 0x1A));
    p.setBrush(ring);
    p.setPen(QPen(Argb(kSilver), 1.5));
    p.drawEllipse(QPointF(32, 32), 30, 30);
    // The gradient centre sits up and to the left of the lens centre, so the bright spot is
    // off-centre.
    QRadialGradient glass(QPointF(26, 24), 24);
    glass.setColorAt(0, Argb(kLightAccent));
    glass.setColorAt(0.6, Argb(kAccentBlue));
    glass.setColorAt(1, Argb(kDarkBlue));
    p.setBrush(glass);
    p.setPen(QPen(Argb(kDarkGrey03), 2));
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
    // The shadow is drawn whole into its own image and then laid down at 45 percent, so
    // overlapping shapes in it do not darken each other twice. The callback runs twice, first with
    // shadow true and moved 1.5 right and 2 down. It must pick every colour through Ink for the
    // shadow to come out black.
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
    return shadow ? Argb(kBlack) : colour;
}

QImage Gear() {
    QImage image = NewImage(64, 64);
    Shadowed(image, [](QPainter& p, bool shadow) {
        QPainterPath gear;
        const QPointF c(32, 32);
        // Eight teeth 45 degrees apart, each running from 28 to 14 pixels from the centre, so each
        // overlaps the body of radius 19 by 5 pixels and merges with it in the union.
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
        // The hole is cut after the union, so no tooth or body fills it.
        gear -= hole;
        QLinearGradient metal(0, 6, 0, 58);
        metal.setColorAt(0, Ink(shadow, QColor(0xF4, 0xF6, 0xF8)));
        metal.setColorAt(1, Ink(shadow, QColor(0x9C, 0xA6, 0xB0)));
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
        red.setColorAt(0, Ink(shadow, QColor(0xFF, 0x7A, 0x6E)));
        red.setColorAt(1, Ink(shadow, QColor(0xB3, 0x12, 0x0A)));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        if (stop) {
            // The stop square is 26 wide starting at 19, so it is centred on 32 like the record
            // disc.
            p.drawRoundedRect(QRectF(19, 19, 26, 26), 4, 4);
        } else {
            p.drawEllipse(QPointF(32, 32), 16, 16);
        }
    });
    return image;
}

void CameraBody(QPainter& p, bool shadow, const QRectF& body) {
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, Ink(shadow, QColor(0xF4, 0xF6, 0xF8)));
    metal.setColorAt(1, Ink(shadow, QColor(0xA0, 0xAA, 0xB4)));
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath hump;
    // The hump is 36 percent of the body's width, centred, and starts 22 percent of the body's
    // height above its top with a height of 30 percent, so 8 percent overlaps the body. For the
    // snapshot body (6, 18, 52, 36) it spans y 10.08 to 20.88, overlapping 2.88 pixels.
    hump.addRoundedRect(
        QRectF(body.center().x() - body.width() * 0.18, body.top() - body.height() * 0.22,
               body.width() * 0.36, body.height() * 0.3),
        3, 3);
    path += hump;
    const QPointF centre = body.center() + QPointF(0, body.height() * 0.06);
    const qreal r = body.height() * 0.34;
    QPainterPath lens;
    lens.addEllipse(centre, r, r);
    // A lens disc of radius r is cut out of the metal and the glass is drawn at 0.78 r, leaving a
    // transparent ring between them. For the snapshot r = 36 * 0.34 = 12.24 and the glass radius
    // is about 9.55.
    p.fillPath(path - lens, metal);
    QRadialGradient glass(centre - QPointF(r / 3, r / 3), r);
    glass.setColorAt(0, Ink(shadow, Argb(kLightAccent)));
    glass.setColorAt(1, Ink(shadow, Argb(kDarkBlue)));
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
            // i = 2 is the rear frame, drawn first at alpha 110, then i = 1 nearer the camera at
            // alpha 160; the camera body is drawn last over both.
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
    QImage image = NewImage(152, 153, Argb(kWhite));
    QPainter p(&image);
    Smooth(p);
    // The image's centre; the disc of radius 70 leaves 6 white pixels on each side across and 6.5
    // top and bottom.
    const QPointF c(76, 76.5);
    QRadialGradient disc(c - QPointF(22, 26), 90);
    disc.setColorAt(0, Argb(kLightAccent));
    disc.setColorAt(0.55, Argb(kAccentBlue));
    disc.setColorAt(1, Argb(kDarkBlue));
    p.setPen(QPen(Argb(kDarkGrey1A), 4));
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
    // A translucent black copy of the digit, moved 3 right and 5 down, is drawn under the light
    // one as its shadow.
    p.drawText(QRectF(3, 5, 152, 153), Qt::AlignCenter, QString::number(digit));
    p.setPen(Argb(kLightText));
    p.drawText(QRectF(0, 0, 152, 153), Qt::AlignCenter, QString::number(digit));
    return image;
}

enum class Media { Play, Pause, Stop };

QImage MediaIcon(Media kind) {
    QImage image = NewImage(64, 64);
    Shadowed(image, [kind](QPainter& p, bool shadow) {
        QLinearGradient ink(0, 12, 0, 52);
        ink.setColorAt(0, Ink(shadow, Argb(kWhite)));
        ink.setColorAt(1, Ink(shadow, QColor(0xB8, 0xD8, 0xF0)));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        switch (kind) {
            case Media::Play: {
                const QPointF tri[] = {{20, 12}, {52, 32}, {20, 52}};
                p.drawPolygon(tri, 3);
                break;
            }
            case Media::Pause:
                // Two 12-wide bars 8 apart, spanning 16 to 48 and centred on 32; the stop square
                // below likewise spans 14 to 50.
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
    // Inset by 1.5 so the 21-wide box ends at 22.5 and its pen stays inside the 24-pixel image.
    const QRectF box(1.5, 1.5, 21, 21);
    QLinearGradient face(0, 0, 0, 24);
    if (kind == Check::Checked) {
        face.setColorAt(0, Argb(kLightAccent));
        face.setColorAt(1, Argb(kDarkBlue));
    } else {
        face.setColorAt(0, Argb(kDarkGrey3A));
        face.setColorAt(1, Argb(kDarkGrey03));
    }
    p.setBrush(face);
    // Disable takes the grey pen and the others the accent; only Focus has the 2-pixel width, the
    // rest 1.2.
    p.setPen(QPen(kind == Check::Disable ? Argb(kGrey64) : Argb(kLightAccent),
                  kind == Check::Focus ? 2 : 1.2));
    p.drawRoundedRect(box, 4, 4);
    if (kind == Check::Checked) {
        QPainterPath tick;
        tick.moveTo(6, 12.5);
        tick.lineTo(10.5, 17);
        tick.lineTo(18, 7);
        p.setPen(QPen(Argb(kWhite), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return image;
}

QImage WindowBox(bool close) {
    QImage image = NewImage(26, 22);
    Shadowed(image, [close](QPainter& p, bool shadow) {
        p.setPen(QPen(Ink(shadow, QColor(0xF0, 0xF0, 0xF0)), 2.4, Qt::SolidLine, Qt::RoundCap));
        // The close cross runs corner to corner over x 8..18 and y 6..16; the minimise box draws a
        // single bar at y 15.
        if (close) {
            p.drawLine(QPointF(8, 6), QPointF(18, 16));
            p.drawLine(QPointF(18, 6), QPointF(8, 16));
        } else {
            p.drawLine(QPointF(8, 15), QPointF(18, 15));
        }
    });
    return image;
}

}  // namespace

// Several names here are the ones SkinGallery.cpp loads from Images, such as Background.png,
// Icon_Settings.png and closeapp.png, so renaming a file here needs the same change there.
std::vector<NamedPicture> DrawPictures() {
    return {
        {"Background.png", Background()},
        {"Caption.png", Caption()},
        {"Logo.png", Logo()},
        {"Icon_Settings.png", Gear()},
        {"Icon_RecordVideo.png", RecordIcon(false)},
        {"Icon_StopRecording.png", RecordIcon(true)},
        {"Icon_SnapShot.png", SnapShotIcon()},
        {"Icon_BurstImage.png", BurstIcon()},
        {"new3.png", Countdown(3)},
        {"new2.png", Countdown(2)},
        {"new1.png", Countdown(1)},
        {"Play.png", MediaIcon(Media::Play)},
        {"Pause.png", MediaIcon(Media::Pause)},
        {"Stop.png", MediaIcon(Media::Stop)},
        {"Check_Disable.png", CheckBox(Check::Disable)},
        {"Check_Focus.png", CheckBox(Check::Focus)},
        {"Check_Checked.png", CheckBox(Check::Checked)},
        {"minimizeapp.png", WindowBox(false)},
        {"closeapp.png", WindowBox(true)},
    };
}

}  // namespace assets
