// The window's faces: dark blue gradients edged with ember, translucent
// overlays for the selected and hovered tab and task, round window boxes.

#include "hearthdesk/ui/tools/Assets.h"
#include "hearthdesk/ui/tools/Palette.h"
#include "hearthdesk/ui/tools/Shapes.h"

namespace hearthdesk::assets {

namespace {

QImage Background() {
    // The glow's ellipse is centred at y = 210, below the picture, and reaches from x = -38 to
    // 358. Only its upper part, from y = 120 down, shows, across the full width at alpha 26 of
    // 255.
    return Draw(320, 200, [](QPainter& p) {
        p.fillPath(Box(0, 0, 320, 200), Vertical({36, 52, 76}, {14, 22, 34}, 200));
        // A faint warm glow low in the middle, the hearth of the name.
        p.fillPath(Ellipse(160, 210, 198, 90), QColor(255, 140, 60, 26));
    });
}

QImage TabBackground() {
    return Draw(64, 48, [](QPainter& p) {
        // The tab band is slightly translucent (alpha 235 to 245) and topped by a 1.5 px ember
        // line.
        p.fillPath(Box(0, 0, 64, 48), Vertical({18, 28, 42, 235}, {10, 16, 26, 245}, 48));
        p.fillPath(Box(0, 0, 64, 1.5), QColor(255, 150, 60, 160));
    });
}

QImage TabSelected() {
    // The face sits 3 px in from each side of the 110 px width and 2 px from top and bottom.
    // Subtracting a box 1.5 px further in leaves its brighter rim.
    return Draw(kTabOverlayWidth, 52, [](QPainter& p) {
        const QPainterPath face = Box(3, 2, 107, 50, 8);
        p.fillPath(face, Vertical({255, 160, 70, 120}, {255, 120, 40, 40}, 52));
        p.fillPath(face.subtracted(Box(4.5, 3.5, 105.5, 48.5, 7)), QColor(255, 190, 110, 200));
    });
}

QImage TabMouseOver() {
    // This overlay uses the same width and face box as the selected one, so the two line up over a
    // tab.
    return Draw(110, 52,
                [](QPainter& p) { p.fillPath(Box(3, 2, 107, 50, 8), QColor(255, 255, 255, 40)); });
}

QImage TaskMouseOver() {
    return Draw(64, 64, [](QPainter& p) {
        const QPainterPath face = Box(2, 2, 62, 62, 10);
        p.fillPath(face, QColor(255, 200, 120, 45));
        p.fillPath(face.subtracted(Box(3.5, 3.5, 60.5, 60.5, 9)), QColor(255, 200, 120, 150));
    });
}

QImage Caption() {
    return Draw(64, 44, [](QPainter& p) {
        p.fillPath(Box(0, 0, 64, 44), Vertical({52, 72, 100}, {24, 36, 54}, 44));
        // A 1.5 px ember line runs along the caption's bottom edge.
        p.fillPath(Box(0, 42.5, 64, 44), QColor(255, 150, 60, 200));
    });
}

// A round box in its two colours with a white sign on it.
QImage WindowBox(QColor top, QColor bottom, const QPainterPath& sign) {
    return Draw(26, 26, [&](QPainter& p) {
        // The disc of radius 11 leaves 2 px around it in the 26 px square. The gradient spans the
        // whole square, so the disc shows only its part from 2/26 to 24/26.
        p.fillPath(Circle(13, 13, 11), Vertical(top, bottom, 26));
        p.fillPath(sign, kWhite);
    });
}

QImage Close() {
    // The cross runs from 9 to 17 on both axes, centred on the disc's centre at 13.
    return WindowBox({232, 92, 72}, {180, 50, 40},
                     Union({Segment({9, 9}, {17, 17}, 2.4), Segment({17, 9}, {9, 17}, 2.4)}));
}

QImage Minimize() {
    return WindowBox({92, 116, 150}, {56, 76, 104}, Segment({8.5, 16}, {17.5, 16}, 2.4));
}

// A house with a fire in its door.
QImage HearthIcon() {
    return Draw(24, 24, [](QPainter& p) {
        p.fillPath(Union({Box(4, 10, 20, 21, 1.5), Segment({2.5, 11.5}, {12, 3}, 2.5),
                          Segment({12, 3}, {21.5, 11.5}, 2.5)}),
                   kWhite);
        p.fillPath(Circle(12, 17, 3.6), kEmber);
        p.fillPath(Segment({12, 13.5}, {12, 11}, 2.2), kGold);
    });
}

QImage Footer() {
    return Draw(64, 30, [](QPainter& p) {
        p.fillPath(Box(0, 0, 64, 30), Vertical({30, 44, 64}, {16, 24, 36}, 30));
    });
}

}  // namespace

std::vector<NamedPicture> DrawWindowPictures() {
    return {
        {"background.png", Background()},
        {"tab_background.png", TabBackground()},
        {"tab_selected.png", TabSelected()},
        {"tab_mouseover.png", TabMouseOver()},
        {"task_mouseover.png", TaskMouseOver()},
        {"caption.png", Caption()},
        {"close.png", Close()},
        {"minimize.png", Minimize()},
        {"hearth_icon.png", HearthIcon()},
        {"footer.png", Footer()},
    };
}

}  // namespace hearthdesk::assets
