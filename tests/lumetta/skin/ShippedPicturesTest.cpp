// The pictures and the sound the program ships are all there and readable,
// the countdown digits stand on opaque white for the window shape, and the
// shipped indicator and click are what the asset tool makes today.

#include <gtest/gtest.h>

#include <QFile>

#include "SkinTestSupport.h"
#include "lumetta/skin/GifFrames.h"
#include "lumetta/skin/SkinCommon.h"
#include "lumetta/skin/tools/Assets.h"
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

QByteArray ReadShipped(const char* file) {
    QFile shipped(QStringLiteral(LUMETTA_DATA_DIR "/Images/") + QLatin1String(file));
    EXPECT_TRUE(shipped.open(QIODevice::ReadOnly)) << file;
    return shipped.readAll();
}

// Only the assets that depend on no font or renderer are compared: a change to
// the tool whose results were not made and committed shows here.
TEST(ShippedPictures, IndicatorAndClickAreWhatTheAssetToolMakes) {
    const skin::GifAnimation shipped = skin::DecodeGif(ReadShipped("Recording.gif"));
    const skin::GifAnimation made = skin::DecodeGif(assets::RecordingIndicatorGif());
    ASSERT_EQ(made.screen, shipped.screen);
    ASSERT_EQ(made.frames.size(), shipped.frames.size());
    ASSERT_FALSE(made.frames.isEmpty());
    for (qsizetype i = 0; i < made.frames.size(); ++i) {
        const skin::GifFrame& a = made.frames[i];
        const skin::GifFrame& b = shipped.frames[i];
        EXPECT_EQ(a.image, b.image) << "frame " << i;
        EXPECT_EQ(a.position, b.position) << "frame " << i;
        EXPECT_EQ(a.delay, b.delay) << "frame " << i;
        EXPECT_EQ(a.disposal, b.disposal) << "frame " << i;
    }
    EXPECT_EQ(assets::ShutterSoundWav(), ReadShipped("camera-click-1.wav"));
}

}  // namespace
