// Each tab's sign: muted when up, gold when down.

#include <cmath>
#include <numbers>

#include "hearthdesk/ui/tools/Assets.h"
#include "hearthdesk/ui/tools/Palette.h"
#include "hearthdesk/ui/tools/Shapes.h"

namespace hearthdesk::assets {

namespace {

// The signs are drawn in a 32 x 32 square.
constexpr int kSign = 32;

QPainterPath FilesSign() {
    return Union({Box(4, 9, 28, 26, 2), Box(4, 6, 14, 11, 1.5)});
}

QPainterPath MediaSign() {
    return Union({Circle(10, 23, 4), Segment({13.2, 23}, {13.2, 7}, 2.2),
                  Segment({13.2, 7.5}, {23, 5}, 2.2), Circle(21, 20.5, 4),
                  Segment({24.2, 20.5}, {24.2, 5}, 2.2)});
}

QPainterPath SystemSign() {
    QPainterPath gear = Circle(16, 16, 9);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        const QPointF direction(std::cos(a), std::sin(a));
        gear = gear.united(
            Segment(QPointF(16, 16) + 8 * direction, QPointF(16, 16) + 12.5 * direction, 4));
    }
    return gear.subtracted(Circle(16, 16, 4));
}

// The window centres the selected-tab picture by the width of the "down"
// picture, so that one is as wide as the overlay, its sign in the middle: the
// overlay then sits centred on the tab and shows whole.
void AddTab(std::vector<NamedPicture>& pictures, const char* up, const char* down,
            const QPainterPath& sign) {
    struct State {
        const char* file;
        QColor colour;
        int width;
    };
    for (const State& state : {State{up, kMuted, kSign}, State{down, kGold, kTabOverlayWidth}}) {
        const auto paint = [&](QPainter& p) { p.fillPath(sign, state.colour); };
        pictures.push_back(
            {state.file, Draw(state.width, kSign, paint, QPointF((state.width - kSign) / 2, 0))});
    }
}

}  // namespace

std::vector<NamedPicture> DrawTabIcons() {
    std::vector<NamedPicture> pictures;
    AddTab(pictures, "tab_files_up.png", "tab_files_down.png", FilesSign());
    AddTab(pictures, "tab_media_up.png", "tab_media_down.png", MediaSign());
    AddTab(pictures, "tab_system_up.png", "tab_system_down.png", SystemSign());
    return pictures;
}

}  // namespace hearthdesk::assets
