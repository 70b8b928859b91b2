#pragma once
// Photos from the live picture: the Sample Grabber of the preview graph keeps
// the newest frame; the grabber turns it upright, doubles it and saves it as a
// JPEG file at quality 100.

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/SampleGrabber.h"

// Threads: the UI thread builds and takes down the preview graph (Attach,
// Detach, SetGrabberMediaType, ReadGrabberFormat) while a burst worker may be
// saving photos. SaveFrameAsJpeg may run on any thread, also on several at
// once; GetFrameBuffer hands out the shared buffer, so only one thread at a
// time may use it. m_lock guards every field below: the UI thread changes
// them only while holding it and other threads read them only through these
// operations. Reading a field directly is for the UI thread (and tests) while
// no worker runs.
class FrameGrabber {
public:
    // The grabber of a new preview graph; E_NOINTERFACE when the filter is
    // no Sample Grabber. Detach forgets the grabber and its format, so no
    // photo is taken from a graph that is being taken down.
    dshow::HRESULT Attach(const dshow::FilterRef& grabberFilter);
    void Detach();

    // Video, RGB24, running continuously with the newest frame kept.
    dshow::HRESULT SetGrabberMediaType();
    // Width, height and bytes per pixel of the connected stream.
    dshow::HRESULT ReadGrabberFormat();
    // The newest frame top-down (owned here, valid until the next call), or
    // none when there is no grabber or no frame of the running graph.
    unsigned char* GetFrameBuffer();
    // Index of the JPEG encoder among ours (libjpeg-turbo), or -1.
    int FindJpegEncoder();
    // Doubles the newest frame and writes it as a baseline JPEG at quality
    // 100 through a temporary file, so a half-written photo never exists.
    // False, with a log record, when there is no current frame (no preview
    // running, or a recording graph standing) or the file cannot be written.
    bool SaveFrameAsJpeg(const QString& path);

    dshow::FilterRef filter;
    std::shared_ptr<dshow::ISampleGrabber> grabber;
    int bufferSize = 0;
    std::vector<unsigned char> buffer;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    QString encoderId;

private:
    unsigned char* GetFrameBufferLocked();

    std::mutex m_lock;
};

// Writes a top-down BGR picture (rows padded to stride) as a baseline JPEG at
// the given quality, replacing the file in one step. False when the encoder
// fails (a picture libjpeg refuses, a write error): the file is left as it
// was and no temporary file remains. Shared with the review.
bool WriteJpegFile(const QString& path, int width, int height, int stride,
                   const unsigned char* pixels, int quality);
