// The sample configuration's pictures in the repository are the ones the
// picture tool draws today: a change to a drawing whose results were not made
// and committed, or a picture left behind by a drawing since removed, shows
// here.
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "hearthdesk/ui/tools/Assets.h"

namespace hearthdesk::test {
namespace {

const QString kImages = QStringLiteral(HEARTHDESK_DATA "/Images");

TEST(SamplePicturesTest, ShippedPicturesAreWhatTheToolDraws) {
    const std::vector<assets::NamedPicture> made = assets::DrawPictures();
    ASSERT_FALSE(made.empty());
    for (const assets::NamedPicture& picture : made) {
        // PNG keeps straight alpha; compare both in that form.
        const QImage drawn = picture.image.convertToFormat(QImage::Format_ARGB32);
        const QImage shipped = QImage(kImages + '/' + QLatin1String(picture.file))
                                   .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shipped.isNull()) << picture.file;
        ASSERT_EQ(shipped.size(), drawn.size()) << picture.file;
        int differing = 0;
        QPoint first;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != shipped.pixel(x, y) && differing++ == 0) {
                    first = QPoint(x, y);
                }
            }
        }
        EXPECT_EQ(differing, 0) << picture.file << ": first at " << first.x() << "," << first.y()
                                << " drawn " << std::hex << drawn.pixel(first) << " shipped "
                                << shipped.pixel(first);
    }
}

TEST(SamplePicturesTest, EveryShippedPictureIsDrawnByTheTool) {
    QSet<QString> made;
    for (const assets::NamedPicture& picture : assets::DrawPictures()) {
        EXPECT_FALSE(made.contains(QLatin1String(picture.file))) << "drawn twice: " << picture.file;
        made.insert(QLatin1String(picture.file));
    }
    const QStringList shipped = QDir(kImages).entryList(QDir::Files);
    ASSERT_FALSE(shipped.isEmpty());
    for (const QString& file : shipped) {
        EXPECT_TRUE(made.contains(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace hearthdesk::test
