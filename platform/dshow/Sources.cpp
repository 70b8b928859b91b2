/*
 * Wraps capture devices and a stream splitter as graph filters, each of which builds a GStreamer
 * element chain. A camera filter keeps one format, guarded by m_formatLock. SetFormat changes it
 * only while the graph is stopped, and Build copies it once into the caps of the chain it builds.
 * OutputPad hands every pin a pad of the filter's single tee. Virtual devices run test sources
 * that sit in a locked process-wide list from Build until Teardown, so that OnVirtualDeviceRemoved
 * can post an error on each of them and fail their later buffers.
 */
#include "platform/dshow/Sources.h"

#include <gst/gst.h>

#include <algorithm>
#include <numeric>

#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/Log.h"

namespace dshow {

namespace {

// Describes one listed size at the given interval, keeping the size's subtype. Bit depth is chosen
// by subtype: 16 for YUY2, 24 for MJPG and 12 for any other.
AM_MEDIA_TYPE VideoType(const FrameSize& size, REFERENCE_TIME interval) {
    AM_MEDIA_TYPE type;
    type.majortype = MajorType::Video;
    type.subtype = size.subtype;
    type.formattype = FormatType::VideoInfo;
    type.video.AvgTimePerFrame = interval;
    type.video.bmiHeader.biWidth = size.width;
    type.video.bmiHeader.biHeight = size.height;
    type.video.bmiHeader.biBitCount =
        size.subtype == SubType::YUY2 ? 16 : (size.subtype == SubType::MJPG ? 24 : 12);
    return type;
}

// A camera output: the device's sizes while nothing is set, else the set format.
class VideoSourcePin : public Pin {
public:
    VideoSourcePin(VideoSourceFilter* filter, const QString& name, PinCategory category)
        : Pin(filter, name, PinDirection::Output, category, MajorType::Video), m_source(filter) {}

    // Lists every device size at the fixed 333333 interval, whatever SetFormat has stored, so this
    // list does not change when the set format does. A device with no sizes gives an empty list.
    std::vector<AM_MEDIA_TYPE> EnumMediaTypes() const override {
        std::vector<AM_MEDIA_TYPE> types;
        for (const FrameSize& size : m_source->Device().sizes) {
            types.push_back(VideoType(size, 333333));
        }
        return types;
    }

    // Capture and preview pins both answer with the filter's one format, so they never report
    // different ones.
    HRESULT CurrentMediaType(AM_MEDIA_TYPE& type) const override {
        return m_source->GetFormat(type);
    }

private:
    // The same object as the pin's filter, kept with its own type to reach Device and GetFormat.
    VideoSourceFilter* m_source;
};

class AudioSourcePin : public Pin {
public:
    explicit AudioSourcePin(BaseFilter* filter)
        : Pin(filter, QStringLiteral("Capture"), PinDirection::Output, PinCategory::Capture,
              MajorType::Audio) {}

    // Always offers exactly one type, whatever the device: two channels, 44100 samples per second,
    // 16 bits. Build puts no caps on the chain to enforce it.
    std::vector<AM_MEDIA_TYPE> EnumMediaTypes() const override {
        AM_MEDIA_TYPE type;
        type.majortype = MajorType::Audio;
        type.subtype = SubType::PCM;
        type.formattype = FormatType::WaveFormatEx;
        type.audio = {2, 44100, 16};
        return {type};
    }
};

// Caps carry only width and height, so they match any pixel format and rate of that media type.
GstRef<GstCaps> SizeCaps(const char* media, const FrameSize& size) {
    return GstRef<GstCaps>(gst_caps_new_simple(media, "width", G_TYPE_INT, size.width, "height",
                                               G_TYPE_INT, size.height, nullptr));
}

void SetCaps(GstElement* capsfilter, const GstRef<GstCaps>& caps) {
    g_object_set(capsfilter, "caps", caps.get(), nullptr);
}

// Running virtual devices' source elements, so that removing the device can
// fail them.
struct RunningSource {
    // Compared by address only, to find the filter's entries in RemoveRunning.
    const BaseFilter* owner;
    QString devicePath;
    // Held without a reference of its own, so the entry has to leave the list before the element
    // goes; Teardown removes it.
    GstElement* element;
};
// OnVirtualDeviceRemoved holds this lock across posting and probing, so no entry can be removed
// while it is being failed.
std::mutex runningLock;
std::vector<RunningSource> running;

void AddRunning(const BaseFilter* owner, const QString& devicePath, GstElement* element) {
    std::lock_guard<std::mutex> guard(runningLock);
    running.push_back({owner, devicePath, element});
}

// Drops every entry of the filter in one pass. A filter with no entries is a no-op, so Teardown
// can run more than once.
void RemoveRunning(const BaseFilter* owner) {
    std::lock_guard<std::mutex> guard(runningLock);
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [owner](const RunningSource& r) { return r.owner == owner; }),
                  running.end());
}

// A pulled device's buffers fail as its reads would: the source then stops
// and sends end-of-stream downstream.
GstPadProbeReturn FailFrame(GstPad*, GstPadProbeInfo* info, gpointer) {
    const GstRef<GstBuffer> dropped(GST_PAD_PROBE_INFO_BUFFER(info));  // handled: ours to drop
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
}

}  // namespace

// Acts on each entry whose path equals devicePath, so two filters built on one virtual device both
// fail. Real devices never enter the list and are left alone. The error goes to the bus first,
// then a buffer probe fails every later push. Calling it again for the same path adds another
// probe.
void OnVirtualDeviceRemoved(const QString& devicePath) {
    std::lock_guard<std::mutex> guard(runningLock);
    for (const RunningSource& source : running) {
        if (source.devicePath == devicePath) {
            // The GError is freed when this scope ends; the message keeps its own copy.
            const GstRef<GError> error(g_error_new_literal(
                GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, "The device was removed"));
            gst_element_post_message(
                source.element,
                gst_message_new_error(GST_OBJECT(source.element), error.get(), nullptr));
            // The static pad comes back with a new reference, which GstRef releases after the
            // probe is added; the probe stays on the pad.
            const GstRef<GstPad> pad(gst_element_get_static_pad(source.element, "src"));
            gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, FailFrame, nullptr, nullptr);
        }
    }
}

// Divides 10000000 and the interval by their greatest common divisor. For 333333 the divisor is 1,
// giving 10000000/333333, about 30.0003 frames per second. For 400000 it is 400000, giving 25/1. A
// zero or negative interval is treated as 333333.
void IntervalToFramerate(REFERENCE_TIME interval, int& numerator, int& denominator) {
    if (interval <= 0) {
        interval = 333333;
    }
    const std::int64_t divisor = std::gcd<std::int64_t>(10000000, interval);
    numerator = static_cast<int>(10000000 / divisor);
    denominator = static_cast<int>(interval / divisor);
}

// --- cameras ----------------------------------------------------------------

VideoSourceFilter::VideoSourceFilter(DeviceRef device)
    : m_device(std::move(device)), m_controls(MakeDeviceControls(*m_device)) {
    // The capture pin is always added, and added first; a preview pin is added only when the
    // device reports one.
    AddPinObject(
        std::make_shared<VideoSourcePin>(this, QStringLiteral("Capture"), PinCategory::Capture));
    if (m_device->hasPreviewPin) {
        AddPinObject(std::make_shared<VideoSourcePin>(this, QStringLiteral("Preview"),
                                                      PinCategory::Preview));
    }
    // With no listed sizes, m_size keeps its default and CanRun refuses to run.
    if (!m_device->sizes.empty()) {
        m_size = m_device->sizes.front();
    }
}

VideoSourceFilter::~VideoSourceFilter() {
    Teardown();
}

// Presence is checked before the size list, so a removed device reports VFW_E_NO_CAPTURE_HARDWARE
// even when it also has no sizes.
HRESULT VideoSourceFilter::CanRun() const {
    if (!IsDevicePresent(*m_device)) {
        return VFW_E_NO_CAPTURE_HARDWARE;
    }
    return m_device->sizes.empty() ? VFW_E_INVALIDMEDIATYPE : S_OK;
}

// A width that is not positive means no usable size. Otherwise the interval is the last one
// SetFormat stored, or the default.
HRESULT VideoSourceFilter::GetFormat(AM_MEDIA_TYPE& type) {
    std::lock_guard<std::mutex> guard(m_formatLock);
    if (m_size.width <= 0) {
        return VFW_E_NOT_CONNECTED;
    }
    type = VideoType(m_size, m_interval);
    return S_OK;
}

// Only the format type, width and height are checked. The subtype comes from the first listed size
// whose width and absolute height match, so a height of -480 matches a 480-row size. A filter
// outside any graph can always be set, and the state check runs before the lock is taken.
HRESULT VideoSourceFilter::SetFormat(const AM_MEDIA_TYPE& type) {
    if (type.formattype != FormatType::VideoInfo) {
        return VFW_E_INVALIDMEDIATYPE;
    }
    if (Graph() != nullptr && Graph()->GetState() != State_Stopped) {
        return VFW_E_NOT_STOPPED;
    }
    const BITMAPINFOHEADER& header = type.video.bmiHeader;
    for (const FrameSize& size : m_device->sizes) {
        if (size.width == header.biWidth && size.height == std::abs(header.biHeight)) {
            std::lock_guard<std::mutex> guard(m_formatLock);
            m_size = size;
            // A zero or negative interval keeps the previous one.
            if (type.video.AvgTimePerFrame > 0) {
                m_interval = type.video.AvgTimePerFrame;
            }
            return S_OK;
        }
    }
    qCWarning(lcDshow).noquote() << "cannot set the format of"
                                 << Describe(*this) + QStringLiteral(": camera")
                                 << m_device->friendlyName << "has no size" << header.biWidth << "x"
                                 << header.biHeight;
    return VFW_E_INVALIDMEDIATYPE;
}

bool VideoSourceFilter::Build(GstBin* bin) {
    return m_device->isVirtual ? BuildVirtual(bin) : BuildReal(bin);
}

// Reads size and interval together under the lock, so the chain never mixes two different
// SetFormat calls.
bool VideoSourceFilter::BuildVirtual(GstBin* bin) {
    int numerator = 0;
    int denominator = 1;
    FrameSize size;
    {
        std::lock_guard<std::mutex> guard(m_formatLock);
        IntervalToFramerate(m_interval, numerator, denominator);
        size = m_size;
    }
    // If linking fails, these elements stay in the bin and m_tee is set, but no controls are
    // attached and nothing is listed as running.
    GstElement* source = AddElement(bin, "videotestsrc");
    GstElement* caps = AddElement(bin, "capsfilter");
    GstElement* balance = AddElement(bin, "videobalance");
    m_tee = AddTee(bin);
    if (!LinkChain({source, caps, balance, m_tee})) {
        return false;
    }
    // Produced at the pace of a real camera; moving unless asked to be still.
    g_object_set(source, "is-live", TRUE, "horizontal-speed", m_device->moving ? 4 : 0, nullptr);
    // Always I420 at the stored size and rate, whatever subtype the listed size names.
    const GstRef<GstCaps> format = SizeCaps("video/x-raw", size);
    gst_caps_set_simple(format.get(), "format", G_TYPE_STRING, "I420", "framerate",
                        GST_TYPE_FRACTION, numerator, denominator, nullptr);
    SetCaps(caps, format);
    m_balance = balance;
    // Attached to videobalance, so the property sheet changes the test picture; Teardown detaches
    // it again through m_balance.
    m_controls->Attach(balance);
    // Listed only after a successful link, so device removal never reaches a chain that failed to
    // build.
    AddRunning(this, m_device->devicePath, source);
    return true;
}

bool VideoSourceFilter::BuildReal(GstBin* bin) {
    FrameSize size;
    int numerator = 0;
    int denominator = 1;
    {
        std::lock_guard<std::mutex> guard(m_formatLock);
        size = m_size;
        IntervalToFramerate(m_interval, numerator, denominator);
    }
    // The real element comes from the device's GstDevice. Failing to make it or add it fails the
    // build before any other element is added.
    GstElement* source = gst_device_create_element(m_device->gstDevice.get(), nullptr);
    if (source == nullptr || !gst_bin_add(bin, source)) {
        return false;
    }
    GstElement* caps = AddElement(bin, "capsfilter");
    // MJPG has to be decoded to raw video; other subtypes pass through identity, so the chain
    // keeps the same shape.
    GstElement* decode = AddElement(bin, size.subtype == SubType::MJPG ? "jpegdec" : "identity");
    GstElement* convert = AddElement(bin, "videoconvert");
    GstElement* rate = AddElement(bin, "videorate");
    GstElement* rateCaps = AddElement(bin, "capsfilter");
    m_tee = AddTee(bin);
    if (!LinkChain({source, caps, decode, convert, rate, rateCaps, m_tee})) {
        return false;
    }
    // Only width and height constrain the camera, as image/jpeg for MJPG and raw video otherwise.
    // Its raw pixel format is left for videoconvert to adapt.
    SetCaps(caps, SizeCaps(size.subtype == SubType::MJPG ? "image/jpeg" : "video/x-raw", size));
    // The camera keeps its own rate; videorate delivers the asked one.
    SetCaps(rateCaps,
            GstRef<GstCaps>(gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION,
                                                numerator, denominator, nullptr)));
    return true;
}

// Every pin, capture or preview, gets its pad from the same tee, so both carry the identical
// stream.
GstRef<GstPad> VideoSourceFilter::OutputPad(Pin&) {
    return TeePad(m_tee);
}

// Detaches the controls only if a virtual build attached them, then forgets the tee and unlists
// the filter. A second call finds nothing left to undo.
void VideoSourceFilter::Teardown() {
    if (m_balance != nullptr) {
        m_controls->Detach(m_balance);
        m_balance = nullptr;
    }
    m_tee = nullptr;
    RemoveRunning(this);
}

// Returns null for a filter that is no camera, and for a camera whose control list is empty. The
// aliasing shared_ptr shares the filter's ownership while pointing at its controls, so the filter
// outlives whoever holds the result, such as an open property sheet.
std::shared_ptr<DeviceControls> GetPropertyPages(const FilterRef& filter) {
    auto* source = dynamic_cast<VideoSourceFilter*>(filter.get());
    if (source == nullptr) {
        return {};
    }
    std::shared_ptr<DeviceControls> controls =
        std::shared_ptr<DeviceControls>(filter, &source->Controls());
    return controls->List().empty() ? nullptr : controls;
}

// --- microphones --------------------------------------------------------------

AudioSourceFilter::AudioSourceFilter(DeviceRef device) : m_device(std::move(device)) {
    AddPinObject(std::make_shared<AudioSourcePin>(this));
}

AudioSourceFilter::~AudioSourceFilter() {
    Teardown();
}

void AudioSourceFilter::Teardown() {
    m_tee = nullptr;
    RemoveRunning(this);
}

// There is no format to check here, so presence alone decides.
HRESULT AudioSourceFilter::CanRun() const {
    return IsDevicePresent(*m_device) ? S_OK : VFW_E_NO_CAPTURE_HARDWARE;
}

// A virtual source is listed as running as soon as it exists, before linking, so a failed link
// still leaves the entry in place until Teardown.
bool AudioSourceFilter::Build(GstBin* bin) {
    GstElement* source = nullptr;
    if (m_device->isVirtual) {
        source = AddElement(bin, "audiotestsrc");
        if (source != nullptr) {
            // Live, so it produces samples in real time, as a microphone would.
            g_object_set(source, "is-live", TRUE, "volume", 0.2, nullptr);
            AddRunning(this, m_device->devicePath, source);
        }
    } else {
        source = gst_device_create_element(m_device->gstDevice.get(), nullptr);
        if (source == nullptr || !gst_bin_add(bin, source)) {
            return false;
        }
    }
    GstElement* convert = AddElement(bin, "audioconvert");
    m_tee = AddTee(bin);
    // audioconvert between source and tee lets downstream negotiate a raw format different from
    // the source's own.
    return LinkChain({source, convert, m_tee});
}

GstRef<GstPad> AudioSourceFilter::OutputPad(Pin&) {
    return TeePad(m_tee);
}

// --- smart tee ----------------------------------------------------------------

SmartTee::SmartTee() {
    // The input takes any category; the two outputs differ only by category.
    AddPin(QStringLiteral("Input"), PinDirection::Input, PinCategory::Any, MajorType::Video);
    AddPin(QStringLiteral("Capture"), PinDirection::Output, PinCategory::Capture, MajorType::Video);
    AddPin(QStringLiteral("Preview"), PinDirection::Output, PinCategory::Preview, MajorType::Video);
}

// Nothing but the tee, so the build fails only if the tee cannot be made.
bool SmartTee::Build(GstBin* bin) {
    m_tee = AddTee(bin);
    return m_tee != nullptr;
}

// The input feeds the tee's sink pad directly.
GstRef<GstPad> SmartTee::InputPad(Pin&) {
    return SinkPad(m_tee);
}
// Both outputs get pads of the one tee, and each receives every frame.
GstRef<GstPad> SmartTee::OutputPad(Pin&) {
    return TeePad(m_tee);
}

}  // namespace dshow
