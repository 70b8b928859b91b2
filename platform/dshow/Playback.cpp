/*
 * Finds what a file holds, then plays it. DiscoverMediaFile reads the streams with GStreamer's
 * discoverer before the graph is built. MediaFileSource makes a uridecodebin plus one converter
 * per stream kind found, and joins decoded pads to them as they appear. AudioRenderer feeds sound
 * through a queue, converter and resampler into the sound output. Teardown forgets the element
 * pointers when the pipeline goes.
 */
#include "platform/dshow/Playback.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <QFileInfo>
#include <QUrl>

#include "platform/dshow/Log.h"
#include "platform/dshow/Sound.h"

namespace dshow {

namespace {

// How long reading a file's streams may take before it counts as unplayable.
constexpr GstClockTime kDiscoverTimeout = 10 * GST_SECOND;

QByteArray FileUri(const QString& file) {
    // A relative path is made absolute against the current directory before becoming a file URI.
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
}

}  // namespace

bool DiscoverMediaFile(const QString& file, MediaFileInfo& info) {
    info = {};
    // Checking for a regular file first gives a plain warning instead of a discoverer error.
    if (!QFileInfo(file).isFile()) {
        qCWarning(lcDshow) << "cannot play" << file << ": no such file";
        return false;
    }
    const GstRef<GstDiscoverer> discoverer(gst_discoverer_new(kDiscoverTimeout, nullptr));
    if (discoverer == nullptr) {
        return false;
    }
    // Blocks until the streams are read or the 10-second timeout passes.
    const GstRef<GstDiscovererInfo> result(
        gst_discoverer_discover_uri(discoverer.get(), FileUri(file).constData(), nullptr));
    if (result != nullptr && gst_discoverer_info_get_result(result.get()) == GST_DISCOVERER_OK) {
        // The lists are only tested for being non-empty; GstRef frees each one with its stream
        // infos.
        const GstRef<GList> video(gst_discoverer_info_get_video_streams(result.get()));
        const GstRef<GList> audio(gst_discoverer_info_get_audio_streams(result.get()));
        info.hasVideo = video != nullptr;
        info.hasAudio = audio != nullptr;
        // Nanoseconds to 100-ns units: 5 s is 5,000,000,000 ns, giving 50,000,000. A failed
        // discovery leaves info zeroed and falls to the warning below.
        info.duration =
            static_cast<REFERENCE_TIME>(gst_discoverer_info_get_duration(result.get()) / 100);
    }
    if (!info.hasVideo && !info.hasAudio) {
        qCWarning(lcDshow) << "cannot play" << file << ": no stream GStreamer can decode";
        return false;
    }
    return true;
}

// --- file source ----------------------------------------------------------------

MediaFileSource::MediaFileSource(const QString& file, const MediaFileInfo& info)
    : m_file(file), m_info(info) {
    if (info.hasVideo) {
        AddPin(QStringLiteral("Video"), PinDirection::Output, PinCategory::Any, MajorType::Video);
    }
    if (info.hasAudio) {
        AddPin(QStringLiteral("Audio"), PinDirection::Output, PinCategory::Any, MajorType::Audio);
    }
}

bool MediaFileSource::Build(GstBin* bin) {
    GstElement* decoder = AddElement(bin, "uridecodebin");
    if (decoder == nullptr) {
        return false;
    }
    g_object_set(decoder, "uri", FileUri(m_file).constData(), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&MediaFileSource::OnPadAdded), this);
    // Fixed outputs, so the graph can link them before the streams appear.
    m_video = m_info.hasVideo ? AddElement(bin, "videoconvert") : nullptr;
    m_audio = m_info.hasAudio ? AddElement(bin, "audioconvert") : nullptr;
    // True only when exactly the converters the discovered streams need were made.
    return (m_video != nullptr) == m_info.hasVideo && (m_audio != nullptr) == m_info.hasAudio;
}

void MediaFileSource::OnPadAdded(GstElement*, GstPad* pad, void* self) {
    auto* source = static_cast<MediaFileSource*>(self);
    GstRef<GstCaps> caps(gst_pad_get_current_caps(pad));
    if (caps == nullptr) {
        // A new pad may have no caps set yet, so the caps it could produce are queried instead.
        caps.reset(gst_pad_query_caps(pad, nullptr));
    }
    const gchar* media = gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
    // Chosen by media type prefix: caps named "video/x-raw" go to the video converter.
    GstElement* target = g_str_has_prefix(media, "video/")   ? source->m_video
                         : g_str_has_prefix(media, "audio/") ? source->m_audio
                                                             : nullptr;
    const GstRef<GstPad> sink(target ? gst_element_get_static_pad(target, "sink") : nullptr);
    // Only the first stream of each kind plays; later ones stay unlinked.
    if (sink != nullptr && !gst_pad_is_linked(sink.get())) {
        gst_pad_link(pad, sink.get());
    }
}

GstRef<GstPad> MediaFileSource::OutputPad(Pin& pin) {
    // Any pin that is not video gets the audio converter; a torn-down filter yields no pad.
    GstElement* element = pin.Major() == MajorType::Video ? m_video : m_audio;
    return GstRef<GstPad>(element ? gst_element_get_static_pad(element, "src") : nullptr);
}

void MediaFileSource::Teardown() {
    m_video = nullptr;
    m_audio = nullptr;
}

// --- sound output -----------------------------------------------------------------

AudioRenderer::AudioRenderer() {
    AddPin(QStringLiteral("Audio Input pin (rendered)"), PinDirection::Input, PinCategory::Any,
           MajorType::Audio);
}

bool AudioRenderer::Build(GstBin* bin) {
    GstElement* queue = AddElement(bin, "queue");
    GstElement* convert = AddElement(bin, "audioconvert");
    GstElement* resample = AddElement(bin, "audioresample");
    // Without a sound output the sound is still paced, silently, so that the
    // picture keeps its time.
    GstElement* output = MakeSoundOutput();
    if (output != nullptr && !gst_bin_add(bin, output)) {
        output = nullptr;
    }
    // The queue is the input, so sound gets its own streaming thread after the link.
    m_input = queue;
    return LinkChain({queue, convert, resample, output});
}

GstRef<GstPad> AudioRenderer::InputPad(Pin&) {
    return SinkPad(m_input);
}

}  // namespace dshow
