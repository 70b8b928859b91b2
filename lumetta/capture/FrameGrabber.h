#pragma once
// Photos from the live picture: the Sample Grabber of the preview graph keeps
// the newest frame; the grabber turns it upright, doubles it and saves it as a
// JPEG file at quality 100.

#include <QString>
#include <memory>
#include <vector>

#include "platform/dshow/SampleGrabber.h"

class FrameGrabber {
public:
    // Video, RGB24, running continuously with the newest frame kept.
    dshow::HRESULT SetGrabberMediaType();
    // Width, height and bytes per pixel of the connected stream.
    dshow::HRESULT ReadGrabberFormat();
    // The newest frame top-down (owned here, valid until the next call), or
    // none when there is no grabber or no frame.
    unsigned char* GetFrameBuffer();
    // Index of the JPEG encoder among ours (libjpeg-turbo), or -1.
    int FindJpegEncoder();
    // Doubles the newest frame and writes it as a baseline JPEG at quality
    // 100 through a temporary file, so a half-written photo never exists.
    // False when there is no frame or the file cannot be written.
    bool SaveFrameAsJpeg(const QString& path);

    dshow::FilterRef filter;
    std::shared_ptr<dshow::ISampleGrabber> grabber;
    int bufferSize = 0;
    std::vector<unsigned char> buffer;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    QString encoderId;
};

// Writes a top-down BGR picture (rows padded to stride) as a baseline JPEG at
// the given quality, replacing the file in one step. Shared with the review.
bool WriteJpegFile(const QString& path, int width, int height, int stride,
                   const unsigned char* pixels, int quality);
