#pragma once
// The colours the sample pictures share: ember and gold for the hearth, a
// muted blue-grey and an off-white for signs on dark blue faces.

#include <QColor>

namespace hearthdesk::assets {

inline const QColor kEmber(255, 150, 60);
inline const QColor kGold(255, 205, 110);
inline const QColor kWhite(240, 244, 248);
inline const QColor kMuted(150, 166, 186);

// Width of the selected-tab overlay and of the "down" tab pictures centred by it.
constexpr int kTabOverlayWidth = 110;

}  // namespace hearthdesk::assets
