#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Regions.h"

namespace {

TEST(Regions, RoundRectLeavesTheCornersOut) {
    const QRegion region = ui::RoundRectRegion(QRect(1, 1, 99, 79), 15, 15);
    EXPECT_FALSE(region.contains(QPoint(1, 1)));
    EXPECT_FALSE(region.contains(QPoint(99, 79)));
    EXPECT_TRUE(region.contains(QPoint(50, 40)));
    EXPECT_TRUE(region.contains(QPoint(50, 1)));
    EXPECT_TRUE(region.contains(QPoint(1, 40)));
    EXPECT_TRUE(ui::RoundRectRegion(QRect(), 15, 15).isEmpty());
}

TEST(Regions, EverythingButOneColour) {
    // Rows: all white; white-red-white-red; all red; a nearly white pixel.
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setPixel(1, 1, qRgb(255, 0, 0));
    image.setPixel(3, 1, qRgb(255, 0, 0));
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 2, qRgb(255, 0, 0));
    }
    image.setPixel(2, 3, qRgb(255, 255, 254));
    const QRegion region = ui::RegionWhereNot(image, qRgba(255, 255, 255, 255));
    QRegion expected;
    expected += QRect(1, 1, 1, 1);
    expected += QRect(3, 1, 1, 1);
    expected += QRect(0, 2, 4, 1);
    expected += QRect(2, 3, 1, 1);
    EXPECT_EQ(region, expected);
    EXPECT_TRUE(ui::RegionWhereNot(QImage(), 0).isEmpty());
}

TEST(Dialogs, FileAndFolderDialogsAskTheResponder) {
    struct Case {
        const char* kind;
        QVariant answer;
        QString expected;
    };
    const Case cases[] = {
        {"save", QStringLiteral("/tmp/a.jpg"), QStringLiteral("/tmp/a.jpg")},
        {"save", QVariant(), QString()},
        {"folder", QStringLiteral("/tmp/photos"), QStringLiteral("/tmp/photos")},
        {"folder", QString(), QString()},
    };
    for (const Case& c : cases) {
        ui::DialogRequest asked;
        ui::SetDialogResponder([&](const ui::DialogRequest& request) {
            asked = request;
            return c.answer;
        });
        const bool save = QString::fromLatin1(c.kind) == QStringLiteral("save");
        const QString got =
            save ? ui::GetSaveFileName(nullptr, QStringLiteral("Save as"),
                                       QStringLiteral("/tmp/x.jpg"), QStringLiteral("JPEG (*.jpg)"))
                 : ui::BrowseForFolder(nullptr, QStringLiteral("Pick"), QStringLiteral("/tmp"));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(asked.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(asked.caption, save ? QStringLiteral("Save as") : QStringLiteral("Pick"));
        EXPECT_EQ(asked.text, save ? QStringLiteral("/tmp/x.jpg") : QStringLiteral("/tmp"));
    }
    ui::SetDialogResponder({});
}

TEST(Dialogs, MessageBoxAnswersFromTheResponder) {
    ui::DialogRequest asked;
    ui::SetDialogResponder([&](const ui::DialogRequest& request) {
        asked = request;
        return QVariant(ui::IDYES);
    });
    EXPECT_EQ(ui::MessageBox(nullptr, QStringLiteral("Discard?"), QStringLiteral("Lumetta"),
                             ui::MB_YESNO | ui::MB_ICONQUESTION),
              ui::IDYES);
    EXPECT_EQ(asked.kind, QStringLiteral("message"));
    EXPECT_EQ(asked.type, ui::MB_YESNO | ui::MB_ICONQUESTION);
    ui::SetDialogResponder({});
}

}  // namespace
