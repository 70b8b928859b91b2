// The gallery renders offscreen and every control must have painted something
// of its own over the background, so a broken paint path cannot pass.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "SkinTestSupport.h"
#include "lumetta/skin/PictureEx.h"
#include "lumetta/skin/gallery/SkinGallery.h"

namespace {

// Share of the control's pixels that differ clearly from the background.
double ChangedShare(const QImage& shown, const QImage& background, const QRect& area) {
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = background.pixel(x, y);
            const int diff = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                             std::abs(qBlue(a) - qBlue(b));
            changed += diff > 30 ? 1 : 0;
        }
    }
    return static_cast<double>(changed) / std::max(1, area.width() * area.height());
}

TEST(Gallery, EveryControlPaintsOverTheBackground) {
    SkinDataFolder data;
    skin::CSkinGallery gallery;
    gallery.show();
    ASSERT_FALSE(gallery.Controls().isEmpty());

    const QImage shown = gallery.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage background = gallery.Background().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), background.size());
    for (const auto& entry : gallery.Controls()) {
        EXPECT_GT(ChangedShare(shown, background, entry.control->geometry()), 0.03)
            << entry.name.toStdString();
    }
}

TEST(Gallery, SkinsTheWindowWithTheShippedPictures) {
    SkinDataFolder data;
    skin::CSkinGallery gallery;
    const QImage& background = gallery.Background();
    // The caption strip is darker than the white title drawn in its middle,
    // and the window is shaped with rounded corners.
    EXPECT_FALSE(gallery.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(gallery.mask().contains(gallery.rect().center()));
    EXPECT_LT(qGray(background.pixel(5, 20)), 100);
    EXPECT_NE(background.pixel(gallery.width() / 2, gallery.height() / 2), qRgb(0, 0, 0));
}

}  // namespace
