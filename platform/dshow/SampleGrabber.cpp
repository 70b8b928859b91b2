/*
 * Converts incoming video to BGR, passes it on through a tee, and keeps the newest frame for
 * callers to read. Build links queue, videoconvert, capsfilter and tee, and sends one tee branch
 * through a second queue to an appsink. InputPad and OutputPad hand out pads of the elements Build
 * stored, so Build must run first. OnNewSample runs on the streaming thread and stores frames
 * under m_lock according to the one-shot and buffering modes. GetCurrentBuffer copies the kept
 * frame out bottom-up, and Teardown drops it.
 */
#include "platform/dshow/SampleGrabber.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

#include "platform/dshow/Devices.h"

namespace dshow {

namespace {

class GrabberOutputPin : public Pin {
public:
    explicit GrabberOutputPin(SampleGrabber* grabber)
        : Pin(grabber, QStringLiteral("Output"), PinDirection::Output, PinCategory::Any,
              MajorType::Video),
          m_grabber(grabber) {}
    // Offers a single type, the RGB24 form of the upstream type, or none while the grabber's input
    // is unconnected or not in VideoInfo format.
    std::vector<AM_MEDIA_TYPE> EnumMediaTypes() const override {
        AM_MEDIA_TYPE type;
        if (FAILED(m_grabber->GetConnectedMediaType(type))) {
            return {};
        }
        return {type};
    }

private:
    SampleGrabber* m_grabber;
};

}  // namespace

HRESULT CreateSampleGrabber(FilterRef& filter) {
    // Cleared first so that a failure leaves the caller with an empty reference.
    filter.reset();
    if (!EnsureGStreamer()) {
        return E_FAIL;
    }
    filter = std::make_shared<SampleGrabber>();
    return S_OK;
}

SampleGrabber::SampleGrabber() {
    AddPin(QStringLiteral("Input"), PinDirection::Input, PinCategory::Any, MajorType::Video);
    AddPinObject(std::make_shared<GrabberOutputPin>(this));
}

SampleGrabber::~SampleGrabber() = default;

HRESULT SampleGrabber::SetMediaType(const AM_MEDIA_TYPE& type) {
    const bool video = type.majortype == MajorType::Video;
    const bool rgb = type.subtype == SubType::RGB24 || type.subtype == SubType::None;
    return video && rgb ? S_OK : VFW_E_INVALIDMEDIATYPE;
}

HRESULT SampleGrabber::SetOneShot(bool oneShot) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_oneShot = oneShot;
    return S_OK;
}

HRESULT SampleGrabber::SetBufferSamples(bool buffer) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bufferSamples = buffer;
    return S_OK;
}

HRESULT SampleGrabber::GetConnectedMediaType(AM_MEDIA_TYPE& type) const {
    // The input pin is the first pin, because the constructor adds it before the output pin.
    const PinRef input = EnumPins().front();
    const PinRef upstream = input->ConnectedTo();
    if (!upstream || FAILED(upstream->CurrentMediaType(type)) ||
        type.formattype != FormatType::VideoInfo) {
        return VFW_E_NOT_CONNECTED;
    }
    type.subtype = SubType::RGB24;
    BITMAPINFOHEADER& header = type.video.bmiHeader;
    header.biBitCount = 24;
    header.biCompression = 0;
    // A negative biHeight marks a top-down bitmap, so the size uses its absolute value.
    header.biSizeImage =
        static_cast<std::uint32_t>(DibStride(header.biWidth) * std::abs(header.biHeight));
    return S_OK;
}

HRESULT SampleGrabber::GetCurrentBuffer(LONG* size, unsigned char* buffer) {
    if (size == nullptr) {
        return E_POINTER;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // A frame may be missing because none has arrived yet, or because Teardown dropped it.
    if (!m_bufferSamples || m_sample == nullptr) {
        return VFW_E_WRONG_STATE;
    }
    GstVideoInfo info;
    GstVideoFrame frame;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(m_sample.get())) ||
        !gst_video_frame_map(&frame, &info, gst_sample_get_buffer(m_sample.get()), GST_MAP_READ)) {
        return E_FAIL;
    }
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = DibStride(width);
    // The size comes from the mapped frame, not from the connected media type.
    const LONG needed = stride * height;
    HRESULT hr = S_OK;
    // With a null buffer this is a size query that returns S_OK; the caller then calls again with
    // that many bytes.
    if (buffer == nullptr) {
        *size = needed;
    } else if (*size < needed) {
        hr = E_OUTOFMEMORY;
    } else {
        // Device-independent bitmaps run bottom-up: the last row comes first.
        const auto* source =
            static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        for (int row = 0; row < height; ++row) {
            // Source row 0 lands in the last target row: with height 3, row 0 goes to target row 2
            // and row 2 goes to row 0.
            unsigned char* target = buffer + static_cast<size_t>(height - 1 - row) * stride;
            // Only width*3 bytes are copied, because the source stride can differ from the DIB
            // stride; the padding up to stride is then zeroed.
            std::memcpy(target, source + static_cast<size_t>(row) * sourceStride, width * 3);
            std::memset(target + width * 3, 0, stride - width * 3);
        }
        *size = needed;
    }
    // Reached on every path after a successful map, including the E_OUTOFMEMORY case.
    gst_video_frame_unmap(&frame);
    return hr;
}

bool SampleGrabber::Build(GstBin* bin) {
    GstElement* queue = AddElement(bin, "queue");
    GstElement* convert = AddElement(bin, "videoconvert");
    GstElement* caps = AddElement(bin, "capsfilter");
    m_tee = AddTee(bin);
    GstElement* grabQueue = AddElement(bin, "queue");
    GstElement* sink = AddElement(bin, "appsink");
    // grabQueue and sink are checked separately because they are not part of the chain.
    if (!LinkChain({queue, convert, caps, m_tee}) || grabQueue == nullptr || sink == nullptr) {
        return false;
    }
    const GstRef<GstCaps> format(gst_caps_from_string("video/x-raw,format=BGR"));
    g_object_set(caps, "caps", format.get(), nullptr);
    // With one buffer and drop on, a slow reader loses old frames instead of stalling the tee's
    // other branch.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&OnNewSample);
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    // The first tee pad feeds the grab branch; OutputPad requests another pad for downstream.
    const bool linked =
        GST_PAD_LINK_SUCCESSFUL(gst_pad_link(TeePad(m_tee).get(), SinkPad(grabQueue).get()));
    m_input = queue;
    return linked && gst_element_link(grabQueue, sink);
}

int SampleGrabber::OnNewSample(GstAppSink* sink, void* self) {
    auto* grabber = static_cast<SampleGrabber*>(self);
    GstRef<GstSample> sample(gst_app_sink_pull_sample(sink));
    if (sample == nullptr) {
        return GST_FLOW_OK;
    }
    // Counted before the mode checks, so frames are counted even when none are kept.
    ++grabber->m_framesSeen;
    std::lock_guard<std::mutex> guard(grabber->m_lock);
    // In one-shot mode the first kept frame stays until Teardown resets m_sample; with buffering
    // off, nothing is kept.
    const bool keep = grabber->m_bufferSamples && !(grabber->m_oneShot && grabber->m_sample);
    if (keep) {
        // The displaced frame ends up in the local and is released only after the guard, which was
        // declared later, has unlocked.
        std::swap(grabber->m_sample, sample);
    }
    return GST_FLOW_OK;
}

GstRef<GstPad> SampleGrabber::InputPad(Pin&) {
    return SinkPad(m_input);
}
GstRef<GstPad> SampleGrabber::OutputPad(Pin&) {
    return TeePad(m_tee);
}

void SampleGrabber::Teardown() {
    m_input = nullptr;
    m_tee = nullptr;
    // A frame kept from a pipeline that no longer runs is not the current
    // picture: a photo taken now must fail rather than show the past.
    std::lock_guard<std::mutex> guard(m_lock);
    m_sample.reset();
}

}  // namespace dshow
