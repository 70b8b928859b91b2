#include "platform/dshow/Recording.h"

#include <gst/gst.h>

#include <QFile>
#include <QFileInfo>

#include "platform/dshow/Log.h"

namespace dshow {

namespace {

// Each input may hold this much before it pushes back on its source: enough
// for the encoders to catch up after a busy moment.
constexpr guint64 kInputQueueNs = 3 * GST_SECOND;
// Bytes written and taken back to prove there is room for the file.
constexpr qint64 kWriteProbeBytes = 64 * 1024;
// The writer's default profile: bits per second of its video stream.
constexpr int kWmvBitrate = 2000000;
constexpr int kWmaBitrate = 128000;

// Some encoders move their output into a segment far from zero (room for
// decoding times before the first picture); the multiplexers write buffer
// times as they come. Restamping to running time puts every stream on the
// same zero-based timeline.
struct Restamp {
    GstSegment segment;
    bool haveSegment = false;
};

GstClockTime RunningTime(const GstSegment& segment, GstClockTime time) {
    guint64 running = 0;
    const int sign = gst_segment_to_running_time_full(&segment, GST_FORMAT_TIME, time, &running);
    return sign > 0 ? running : 0;
}

GstPadProbeReturn OnEncoded(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* restamp = static_cast<Restamp*>(data);
    if ((info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) != 0) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) {
            return GST_PAD_PROBE_OK;
        }
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(event, &segment);
        if (segment->format != GST_FORMAT_TIME) {
            return GST_PAD_PROBE_OK;
        }
        gst_segment_copy_into(segment, &restamp->segment);
        restamp->haveSegment = true;
        GstSegment zero;
        gst_segment_init(&zero, GST_FORMAT_TIME);
        GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&zero);
        const GstRef<GstEvent> replaced(event);  // the probe's data was ours to replace
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer == nullptr || !restamp->haveSegment) {
        return GST_PAD_PROBE_OK;
    }
    buffer = gst_buffer_make_writable(buffer);
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        GST_BUFFER_PTS(buffer) = RunningTime(restamp->segment, GST_BUFFER_PTS(buffer));
    }
    if (GST_BUFFER_DTS_IS_VALID(buffer)) {
        GST_BUFFER_DTS(buffer) = RunningTime(restamp->segment, GST_BUFFER_DTS(buffer));
    }
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

MajorType PeerMajor(const Pin& pin) {
    const PinRef peer = pin.ConnectedTo();
    return peer ? peer->Major() : pin.Major();
}

// Players read plain PCM in an AVI file as 8 or 16 bits a sample; wider
// samples would need the extensible wave format. The sound is written as 16
// bits at the rate and channel count its pin offers.
GstRef<GstCaps> AviPcmCaps(const Pin& pin) {
    GstRef<GstCaps> caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE",
                                             "layout", G_TYPE_STRING, "interleaved", nullptr));
    AM_MEDIA_TYPE type;
    if (SUCCEEDED(pin.ConnectionMediaType(type)) && type.formattype == FormatType::WaveFormatEx) {
        if (type.audio.nSamplesPerSec > 0) {
            gst_caps_set_simple(caps.get(), "rate", G_TYPE_INT,
                                static_cast<int>(type.audio.nSamplesPerSec), nullptr);
        }
        if (type.audio.nChannels > 0) {
            gst_caps_set_simple(caps.get(), "channels", G_TYPE_INT,
                                static_cast<int>(type.audio.nChannels), nullptr);
        }
    }
    return caps;
}

}  // namespace

// --- shared by the writers --------------------------------------------------

void RecordingSink::SetStreamWindow(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) {
    m_start = start ? *start : -1;
    m_stop = stop ? *stop : -1;
}

void RecordingSink::Teardown() {
    m_bin = nullptr;
    m_mux = nullptr;
}

int RecordingSink::OnBuffer(GstPad*, void* info, void* self) {
    auto* sink = static_cast<RecordingSink*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(static_cast<GstPadProbeInfo*>(info));
    if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) {
        return GST_PAD_PROBE_OK;
    }
    const REFERENCE_TIME time = static_cast<REFERENCE_TIME>(GST_BUFFER_PTS(buffer) / 100);
    const REFERENCE_TIME start = sink->m_start;
    const REFERENCE_TIME stop = sink->m_stop;
    const bool started = start < 0 || (start != MAXLONGLONG && time >= start);
    const bool stopped = stop >= 0 && stop != MAXLONGLONG && time >= stop;
    return started && !stopped ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

GstRef<GstPad> RecordingSink::BuildInput(Pin& pin, GstElement* mux, const char* videoEncoder,
                                         const char* audioEncoder, GstElement** encoder) {
    if (m_bin == nullptr || mux == nullptr) {
        return nullptr;
    }
    const bool video = PeerMajor(pin) == MajorType::Video;
    GstElement* queue = AddElement(m_bin, "queue");
    GstElement* convert = AddElement(m_bin, video ? "videoconvert" : "audioconvert");
    GstElement* last = nullptr;
    bool linked = false;
    if (video) {
        last = AddElement(m_bin, videoEncoder);
        linked = LinkChain({queue, convert, last});
    } else {
        GstElement* resample = AddElement(m_bin, "audioresample");
        last = AddElement(m_bin, audioEncoder);
        linked = LinkChain({queue, convert, resample, last});
    }
    if (!linked) {
        return nullptr;
    }
    if (encoder != nullptr) {
        *encoder = last;
    }
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
                 kInputQueueNs, nullptr);
    const GstRef<GstPad> muxPad(
        gst_element_request_pad_simple(mux, video ? "video_%u" : "audio_%u"));
    const GstRef<GstPad> encoded(gst_element_get_static_pad(last, "src"));
    gst_pad_add_probe(encoded.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      OnEncoded, new Restamp,
                      [](gpointer data) { delete static_cast<Restamp*>(data); });
    const bool joined =
        muxPad != nullptr && GST_PAD_LINK_SUCCESSFUL(gst_pad_link(encoded.get(), muxPad.get()));
    if (!joined) {
        return nullptr;
    }
    GstRef<GstPad> input = SinkPad(queue);
    gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER,
                      reinterpret_cast<GstPadProbeCallback>(&RecordingSink::OnBuffer), this,
                      nullptr);
    return input;
}

GstElement* RecordingSink::AddFileSink(GstBin* bin) const {
    GstElement* sink = AddElement(bin, "filesink");
    if (sink != nullptr) {
        g_object_set(sink, "location", QFile::encodeName(m_file).constData(), "async", FALSE,
                     nullptr);
    }
    return sink;
}

HRESULT RecordingSink::CurrentFile(QString& file) const {
    file = m_file;
    return m_file.isEmpty() ? E_FAIL : S_OK;
}

HRESULT RecordingSink::CheckWritable(const QString& file) {
    if (file.isEmpty()) {
        return E_INVALIDARG;
    }
    // Creating the file and writing a little into it finds a missing or
    // read-only folder and a full disk now rather than once frames flow.
    const bool existed = QFileInfo::exists(file);
    QFile probe(file);
    bool writable = probe.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (writable) {
        const QByteArray zeros(kWriteProbeBytes, '\0');
        writable = probe.write(zeros) == zeros.size() && probe.flush() && probe.resize(0);
        probe.close();
        if (!writable && !existed) {
            probe.remove();
        }
    }
    if (!writable) {
        qCWarning(lcDshow) << "cannot write the recording" << file << ":" << probe.errorString();
        return E_ACCESSDENIED;
    }
    m_file = file;
    return S_OK;
}

// --- AVI multiplexer and file writer ------------------------------------------

AviMux::AviMux() {
    AddPin(QStringLiteral("Input 01"), PinDirection::Input, PinCategory::Any, MajorType::Any);
    AddPin(QStringLiteral("Input 02"), PinDirection::Input, PinCategory::Any, MajorType::Any);
    AddPin(QStringLiteral("AVI Out"), PinDirection::Output, PinCategory::Any, MajorType::Stream);
}

bool AviMux::Build(GstBin* bin) {
    m_bin = bin;
    m_mux = AddElement(bin, "avimux");
    if (m_mux != nullptr) {
        // The extended (OpenDML) index lets files grow past 1 GB; the old
        // index is written in any case for the first gigabyte.
        g_object_set(m_mux, "bigfile", TRUE, nullptr);
    }
    return m_mux != nullptr;
}

GstRef<GstPad> AviMux::InputPad(Pin& pin) {
    GstElement* last = nullptr;
    GstRef<GstPad> input = BuildInput(pin, m_mux, "jpegenc", "capsfilter", &last);
    if (last != nullptr && PeerMajor(pin) != MajorType::Video) {
        g_object_set(last, "caps", AviPcmCaps(pin).get(), nullptr);
    }
    return input;
}

GstRef<GstPad> AviMux::OutputPad(Pin&) {
    return GstRef<GstPad>(m_mux ? gst_element_get_static_pad(m_mux, "src") : nullptr);
}

// The pipeline runs on the clock of its most upstream clock provider, which
// is the microphone (cameras provide none): the sound paces the file, and the
// multiplexer interleaves the pictures by their times on that clock.
HRESULT AviMux::SetMasterStream(LONG stream) {
    LONG inputs = 0;
    for (const PinRef& pin : EnumPins()) {
        inputs += pin->QueryDirection() == PinDirection::Input ? 1 : 0;
    }
    if (stream < -1 || stream >= inputs) {
        return E_INVALIDARG;
    }
    m_masterStream = stream;
    return S_OK;
}

HRESULT AviMux::GetMasterStream(LONG& stream) const {
    stream = m_masterStream;
    return S_OK;
}

HRESULT AviMux::SetOutputCompatibilityIndex(bool compatible) {
    m_compatibilityIndex = compatible;
    return S_OK;
}

HRESULT AviMux::GetOutputCompatibilityIndex(bool& compatible) const {
    compatible = m_compatibilityIndex;
    return S_OK;
}

FileWriter::FileWriter() {
    AddPin(QStringLiteral("in"), PinDirection::Input, PinCategory::Any, MajorType::Stream);
}

bool FileWriter::Build(GstBin* bin) {
    m_sink = AddFileSink(bin);
    return m_sink != nullptr;
}

GstRef<GstPad> FileWriter::InputPad(Pin&) {
    return SinkPad(m_sink);
}

HRESULT FileWriter::GetCurFile(QString& file) const {
    return CurrentFile(file);
}

// --- Windows Media writer -------------------------------------------------------

AsfWriter::AsfWriter() {
    AddPin(QStringLiteral("Audio Input 01"), PinDirection::Input, PinCategory::Any,
           MajorType::Audio);
    AddPin(QStringLiteral("Video Input 01"), PinDirection::Input, PinCategory::Any,
           MajorType::Video);
}

bool AsfWriter::Build(GstBin* bin) {
    m_bin = bin;
    m_mux = AddElement(bin, "asfmux");
    GstElement* sink = AddFileSink(bin);
    return LinkChain({m_mux, sink});
}

GstRef<GstPad> AsfWriter::InputPad(Pin& pin) {
    GstElement* encoder = nullptr;
    GstRef<GstPad> input = BuildInput(pin, m_mux, "avenc_wmv2", "avenc_wmav2", &encoder);
    if (encoder != nullptr) {
        const bool video = PeerMajor(pin) == MajorType::Video;
        g_object_set(encoder, "bitrate", video ? kWmvBitrate : kWmaBitrate, nullptr);
    }
    return input;
}

HRESULT AsfWriter::GetCurFile(QString& file) const {
    return CurrentFile(file);
}

HRESULT AsfWriter::GetCurrentProfile(QString& profile) const {
    profile = QStringLiteral("Windows Media Video 8 (%1 bit/s), Windows Media Audio 2 (%2 bit/s)")
                  .arg(kWmvBitrate)
                  .arg(kWmaBitrate);
    return S_OK;
}

}  // namespace dshow
