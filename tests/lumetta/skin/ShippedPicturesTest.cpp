// The pictures and the sound the program ships are all there and readable,
// and the countdown digits stand on opaque white for the window shape.

#include <gtest/gtest.h>

#include <QFile>

#include "SkinTestSupport.h"
#include "lumetta/skin/SkinCommon.h"
#include "platform/ui/Regions.h"

namespace {

TEST(ShippedPictures, EveryPictureLoads) {
    SkinDataFolder data;
    const char* names[] = {
        "Background.png",
        "Caption.png",
        "Logo.png",
        "Icon_Settings.png",
        "Icon_RecordVideo.png",
        "Icon_StopRecording.png",
        "Icon_SnapShot.png",
        "Icon_BurstImage.png",
        "new3.png",
        "new2.png",
        "new1.png",
        "Play.png",
        "Pause.png",
        "Stop.png",
        "Check_Disable.png",
        "Check_Focus.png",
        "Check_Checked.png",
        "minimizeapp.png",
        "closeapp.png",
        "Recording.gif",
    };
    for (const char* name : names) {
        const QImage picture =
            skin::LoadSkinPicture(QStringLiteral("Images\\") + QLatin1String(name));
        EXPECT_FALSE(picture.isNull()) << name;
    }
}

TEST(ShippedPictures, CountdownDigitsAreCutOutOfWhite) {
    SkinDataFolder data;
    for (const char* name : {"Images/new3.png", "Images/new2.png", "Images/new1.png"}) {
        const QImage picture =
            skin::LoadSkinPicture(QLatin1String(name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << name;
        const QRegion shape = ui::RegionWhereNot(picture, qRgba(255, 255, 255, 255));
        EXPECT_FALSE(shape.contains(QPoint(0, 0))) << name;
        EXPECT_FALSE(shape.contains(QPoint(picture.width() - 1, picture.height() - 1))) << name;
        EXPECT_TRUE(shape.contains(picture.rect().center())) << name;
    }
}

TEST(ShippedPictures, ShutterSoundIsAShortPcmWave) {
    SkinDataFolder data;
    QFile file(QStringLiteral("Images/camera-click-1.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
    const int rate = static_cast<unsigned char>(wav[24]) |
                     static_cast<unsigned char>(wav[25]) << 8 |
                     static_cast<unsigned char>(wav[26]) << 16;
    const int bytesPerSecond = rate * 2;  // 16-bit mono
    const int seconds100 = (wav.size() - 44) * 100 / bytesPerSecond;
    EXPECT_GT(seconds100, 5);
    EXPECT_LT(seconds100, 100);  // a click, not a tune
}

}  // namespace
