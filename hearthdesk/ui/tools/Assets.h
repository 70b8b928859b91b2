#pragma once
// The pictures of the sample launcher configuration, each drawn from simple
// shapes by our own code, so that no outside artwork ships. Each job makes its
// pictures' contents; the driver (MakeImages.cpp) writes them as files.

#include <QImage>
#include <vector>

namespace hearthdesk::assets {

struct NamedPicture {
    const char* file;  // name in the pictures folder
    QImage image;
};

// The window's faces: background, caption, footer, tab band and overlays,
// close and minimise boxes, the title icon (WindowPictures.cpp).
std::vector<NamedPicture> DrawWindowPictures();

// Each tab's sign, up and down (TabIcons.cpp).
std::vector<NamedPicture> DrawTabIcons();

// The tasks' icons (TaskIcons.cpp).
std::vector<NamedPicture> DrawTaskIcons();

// Every picture of the three jobs above, in that order.
std::vector<NamedPicture> DrawPictures();

}  // namespace hearthdesk::assets
