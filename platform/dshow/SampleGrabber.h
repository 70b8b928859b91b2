#pragma once
// The Sample Grabber: a pass-through filter that converts the stream to 24-bit
// BGR and keeps a copy of the newest frame while its pipeline runs (the frame
// is dropped when the pipeline stops). GetCurrentBuffer hands the frame out as
// a bottom-up picture with rows padded to 4 bytes.
//
// Threads: frames arrive on GStreamer's streaming thread; GetCurrentBuffer and
// FramesSeen may be called from any thread; everything else belongs to the
// thread that owns the graph. m_lock guards the kept frame and the two modes.

#include <atomic>
#include <mutex>

#include "platform/dshow/Filter.h"

typedef struct _GstSample GstSample;
typedef struct _GstAppSink GstAppSink;

namespace dshow {

class SampleGrabber : public BaseFilter {
public:
    SampleGrabber();
    ~SampleGrabber() override;

    // Only video in RGB24 (or with no subtype) can be grabbed.
    HRESULT SetMediaType(const AM_MEDIA_TYPE& type);
    HRESULT SetOneShot(bool oneShot);
    HRESULT SetBufferSamples(bool buffer);
    // With no buffer, *size receives the bytes needed. VFW_E_WRONG_STATE when
    // no frame of the running pipeline has been kept; E_OUTOFMEMORY when
    // *size is too small.
    HRESULT GetCurrentBuffer(LONG* size, unsigned char* buffer);
    // RGB24 at the frame size and interval of the upstream output.
    HRESULT GetConnectedMediaType(AM_MEDIA_TYPE& type) const;

    // Frames that passed the grabber since the filter was made.
    int FramesSeen() const { return m_framesSeen; }

    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    GstRef<GstPad> OutputPad(Pin& pin) override;
    void Teardown() override;

private:
    static int OnNewSample(GstAppSink* sink, void* self);

    GstElement* m_input = nullptr;
    GstElement* m_tee = nullptr;
    mutable std::mutex m_lock;  // guards m_sample against the streaming thread
    GstRef<GstSample> m_sample;
    bool m_oneShot = false;
    bool m_bufferSamples = false;
    std::atomic<int> m_framesSeen{0};
};
using ISampleGrabber = SampleGrabber;

HRESULT CreateSampleGrabber(FilterRef& filter);

}  // namespace dshow
