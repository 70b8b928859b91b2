// The tasks' icons, 48 x 48 each: terminal, folders, log, monitor, web,
// music, video, photos, disks and router of a home server.

#include "hearthdesk/ui/tools/Assets.h"
#include "hearthdesk/ui/tools/Palette.h"
#include "hearthdesk/ui/tools/Shapes.h"

namespace hearthdesk::assets {

namespace {

// The colour of the lit lamps, shared by the disk and the router.
const QColor kGreenLight(110, 220, 120);

QImage Icon(const std::function<void(QPainter&)>& draw) {
    return Draw(48, 48, draw);
}

void Terminal(QPainter& p) {
    const QPainterPath screen = Box(4, 8, 44, 40, 4);
    p.fillPath(screen, QColor(20, 24, 30));
    // Cutting a box inset by 1.5 px out of the screen leaves a 1.5 px muted rim, with inner
    // corners of radius 3 inside the outer radius 4.
    p.fillPath(screen.subtracted(Box(5.5, 9.5, 42.5, 38.5, 3)), kMuted);
    p.fillPath(Polyline({{12, 18}, {19, 24}, {12, 30}}, 2.6), QColor(120, 220, 120));
    p.fillPath(Segment({22, 31}, {32, 31}, 2.6), kWhite);
}

void Folder(QPainter& p) {
    p.fillPath(Union({Box(5, 14, 43, 39, 3), Box(5, 10, 20, 17, 2.5)}), QColor(226, 172, 64));
    // The front face starts at y = 18 while the gradient runs from y = 0 to 40, so it shows only
    // the part from 45% to about 98%. The darker back and tab show above it from y = 10 to 18.
    p.fillPath(Box(5, 18, 43, 39, 3), Vertical({250, 206, 110}, {226, 170, 60}, 40));
}

// A folder with a share sign: one node linked to two.
void Shared(QPainter& p) {
    // The folder is drawn first, so the sign lies on its front face.
    Folder(p);
    p.fillPath(Union({Circle(24, 25, 3), Circle(16, 33, 2.6), Circle(32, 33, 2.6),
                      Segment({24, 25}, {16, 33}, 1.6), Segment({24, 25}, {32, 33}, 1.6)}),
               QColor(120, 80, 20));
}

void Logs(QPainter& p) {
    p.fillPath(Box(10, 5, 38, 43, 3), kWhite);
    int y = 13;
    for (int length : {20, 14, 18, 10, 16}) {
        p.fillPath(Segment(QPointF(15, y), QPointF(15 + length, y), 2), QColor(120, 132, 150));
        y += 6;
    }
}

void Monitor(QPainter& p) {
    const QPainterPath screen = Box(4, 7, 44, 35, 3);
    p.fillPath(screen, QColor(28, 36, 48));
    p.fillPath(screen.subtracted(Box(5.5, 8.5, 42.5, 33.5, 2)), kMuted);
    p.fillPath(Polyline({{8, 28}, {15, 22}, {20, 26}, {27, 14}, {33, 20}, {40, 12}}, 2.4),
               QColor(110, 220, 140));
    // The stand hangs from the screen's bottom edge at y = 35: a neck down to y = 40 and a foot
    // from x = 16 to 32.
    p.fillPath(Union({Segment({24, 35}, {24, 40}, 3), Segment({16, 41}, {32, 41}, 3)}), kMuted);
}

// A globe: its rim, equator, meridian, a narrow meridian ellipse and two
// parallels.
void Web(QPainter& p) {
    p.fillPath(Circle(24, 24, 18), QColor(30, 60, 100));
    const qreal squeeze = 2.1;  // the meridian ellipse is this much narrower than high
    // Dividing both radii by squeeze narrows the ellipse sideways only. Its ring is about 1.05 px
    // thick at the sides (8.62 minus 7.57) but 2.2 px at top and bottom.
    const QPainterPath meridian =
        Ellipse(24, 24, 18.1 / squeeze, 18.1).subtracted(Ellipse(24, 24, 15.9 / squeeze, 15.9));
    // The outer ring runs from radius 15.9 to 18.1, just past the disc's edge at 18. All the lines
    // are filled as one shape.
    p.fillPath(Union({Circle(24, 24, 18.1).subtracted(Circle(24, 24, 15.9)),
                      Segment({7, 24}, {41, 24}, 2), Segment({24, 7}, {24, 41}, 2), meridian,
                      Segment({10, 15}, {38, 15}, 1.6), Segment({10, 33}, {38, 33}, 1.6)}),
               QColor(90, 160, 235));
}

void Music(QPainter& p) {
    p.fillPath(Circle(24, 24, 19), QColor(60, 40, 90));
    p.fillPath(Union({Circle(19, 31, 4.5), Segment({22.8, 31}, {22.8, 13}, 2.6),
                      Segment({22.8, 13.5}, {32, 17}, 2.6)}),
               kGold);
}

// A strip of film with a play sign.
void Video(QPainter& p) {
    p.fillPath(Box(6, 10, 42, 38, 3), QColor(30, 30, 36));
    // Four sprocket holes, each 5 px wide and 3 px high, along both the top and the bottom edge.
    for (int x : {9, 17, 25, 33}) {
        p.fillPath(Union({Box(x, 12, x + 5, 15, 1), Box(x, 33, x + 5, 36, 1)}), kMuted);
    }
    p.fillPath(Polygon({{20, 18}, {32, 24}, {20, 30}}), QColor(250, 110, 90));
}

// A framed landscape: sky, two hills and the sun.
void Photos(QPainter& p) {
    p.fillPath(Box(5, 9, 43, 39, 3), kWhite);
    const QPainterPath sky = Box(8, 12, 40, 36, 1);
    p.fillPath(sky, QColor(90, 150, 210));
    // The hills stop square at the frame's inner edge.
    const QPainterPath view = Box(8, 12, 40, 36);
    // Both hills reach past the view (x = 2 and 44.4, against 8 and 40), so the clip makes their
    // lower corners. The second hill is drawn later and covers the first where they overlap.
    p.fillPath(Polygon({{18, 20}, {34, 36}, {2, 36}}).intersected(view), QColor(60, 120, 70));
    p.fillPath(Polygon({{30, 24}, {44.4, 36}, {15.6, 36}}).intersected(view), QColor(80, 150, 80));
    p.fillPath(Circle(33, 18, 3.2), kGold);
}

void Disk(QPainter& p) {
    // The box spans y = 14 to 34 of a 34 px gradient, so its top starts about 41% of the way from
    // the light colour.
    p.fillPath(Box(6, 14, 42, 34, 4), Vertical({170, 180, 196}, {110, 120, 138}, 34));
    p.fillPath(Circle(35, 24, 2.4), kGreenLight);
    p.fillPath(Segment({11, 24}, {26, 24}, 2.2), QColor(70, 80, 96));
}

// A disk with an arrow down into it.
void Backup(QPainter& p) {
    Disk(p);
    p.fillPath(Segment({24, 2}, {24, 11}, 3), kEmber);
    // The arrow's head ends at y = 12, plus 1.5 px of round cap, which stops just short of the
    // disk's top at y = 14.
    p.fillPath(Polyline({{19, 7}, {24, 12}, {29, 7}}, 3), kEmber);
}

void Router(QPainter& p) {
    p.fillPath(Box(6, 24, 42, 38, 4), QColor(60, 72, 90));
    for (int x : {13, 19, 25}) {
        p.fillPath(Circle(x, 31, 1.8), kGreenLight);
    }
    p.fillPath(Union({Segment({14, 24}, {10, 8}, 2.4), Segment({34, 24}, {38, 8}, 2.4)}), kMuted);
}

}  // namespace

std::vector<NamedPicture> DrawTaskIcons() {
    return {
        {"task_terminal.png", Icon(Terminal)}, {"task_folder.png", Icon(Folder)},
        {"task_shared.png", Icon(Shared)},     {"task_logs.png", Icon(Logs)},
        {"task_monitor.png", Icon(Monitor)},   {"task_web.png", Icon(Web)},
        {"task_music.png", Icon(Music)},       {"task_video.png", Icon(Video)},
        {"task_photos.png", Icon(Photos)},     {"task_disk.png", Icon(Disk)},
        {"task_backup.png", Icon(Backup)},     {"task_router.png", Icon(Router)},
    };
}

}  // namespace hearthdesk::assets
