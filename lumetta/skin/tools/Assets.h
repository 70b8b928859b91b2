#pragma once
// The webcam program's own assets, each drawn or synthesised from code so that
// every one is ours. Each job makes its files' contents; the driver
// (MakeImages.cpp) names the files and writes them.

#include <QByteArray>
#include <QImage>
#include <vector>

namespace assets {

struct NamedPicture {
    const char* file;  // name in the pictures folder
    QImage image;
};

// The window's faces, icons, countdown digits and check boxes (Pictures.cpp).
std::vector<NamedPicture> DrawPictures();

// The recording indicator: an endless animated GIF of a red light glowing up
// and dimming, encoded by giflib (RecordingIndicator.cpp). Empty when the
// encoder fails.
QByteArray RecordingIndicatorGif();

// The shutter click: a short mono 16-bit PCM WAV file (ShutterSound.cpp).
QByteArray ShutterSoundWav();

}  // namespace assets
