#pragma once
// What GStreamer reads from a written file: container, the first video and
// audio streams' media types, the duration and the pictures that decode; and
// how long a pipeline has been running.

#include <gst/pbutils/pbutils.h>

#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <atomic>

#include "platform/dshow/GstRef.h"

namespace testing_support {

using dshow::GstRef;

struct MediaSummary {
    bool readable = false;
    QString container;  // e.g. "video/x-msvideo", "video/x-ms-asf"
    QString video;      // media type of the first video stream, or empty
    QString audio;      // media type of the first audio stream, or empty
    // The first audio stream's sample format (bits per sample, 0 when the
    // stream is compressed), rate and channel count.
    int audioDepth = 0;
    int audioRate = 0;
    int audioChannels = 0;
    double seconds = 0;
    int videoFrames = 0;  // pictures of the first video stream that decode
};

// Running time of a playing pipeline by its clock, in seconds (0 when it has
// none): a stream held back or ended reports no position, the clock runs on.
inline double RunningSeconds(GstElement* pipeline) {
    const GstRef<GstClock> clock(pipeline ? gst_element_get_clock(pipeline) : nullptr);
    if (clock == nullptr) {
        return 0;
    }
    const GstClockTime now = gst_clock_get_time(clock.get());
    return (now - gst_element_get_base_time(pipeline)) / 1e9;
}

inline QString CapsName(GstDiscovererStreamInfo* info) {
    const GstRef<GstCaps> caps(gst_discoverer_stream_info_get_caps(info));
    QString name;
    if (caps != nullptr && gst_caps_get_size(caps.get()) > 0) {
        name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)));
    }
    return name;
}

// Decodes the file and counts the pictures of its video (headers alone can
// claim a stream that holds nothing); -1 when decoding fails.
inline int CountVideoFrames(const QByteArray& uri) {
    const GstRef<GstElement> pipeline = dshow::Sink(gst_pipeline_new(nullptr));
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    g_object_set(decoder, "uri", uri.constData(), nullptr);
    gst_bin_add(GST_BIN(pipeline.get()), decoder);
    std::atomic<int> frames{0};
    // Every decoded stream ends in a sink of its own; video pictures count.
    auto onPad = +[](GstElement* element, GstPad* pad, gpointer count) {
        const GstRef<GstElement> bin(GST_ELEMENT(gst_element_get_parent(element)));
        GstElement* queue = gst_element_factory_make("queue", nullptr);
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(bin.get()), queue, sink, nullptr);
        gst_element_link(queue, sink);
        gst_element_sync_state_with_parent(queue);
        gst_element_sync_state_with_parent(sink);
        gst_pad_link(pad, GstRef<GstPad>(gst_element_get_static_pad(queue, "sink")).get());
        const GstRef<GstCaps> caps(gst_pad_query_caps(pad, nullptr));
        if (g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)),
                             "video/")) {
            const GstRef<GstPad> output(gst_element_get_static_pad(sink, "sink"));
            gst_pad_add_probe(
                output.get(), GST_PAD_PROBE_TYPE_BUFFER,
                [](GstPad*, GstPadProbeInfo*, gpointer n) {
                    ++*static_cast<std::atomic<int>*>(n);
                    return GST_PAD_PROBE_OK;
                },
                count, nullptr);
        }
    };
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onPad), &frames);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const GstRef<GstBus> bus(gst_element_get_bus(pipeline.get()));
    const GstRef<GstMessage> done(gst_bus_timed_pop_filtered(
        bus.get(), 60 * GST_SECOND,
        static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    const bool complete = done != nullptr && GST_MESSAGE_TYPE(done.get()) == GST_MESSAGE_EOS;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return complete ? frames.load() : -1;
}

inline MediaSummary Discover(const QString& file) {
    MediaSummary summary;
    gst_init(nullptr, nullptr);
    const GstRef<GstDiscoverer> discoverer(gst_discoverer_new(30 * GST_SECOND, nullptr));
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
    const GstRef<GstDiscovererInfo> info(
        gst_discoverer_discover_uri(discoverer.get(), uri.constData(), nullptr));
    if (info != nullptr && gst_discoverer_info_get_result(info.get()) == GST_DISCOVERER_OK) {
        summary.readable = true;
        summary.seconds = gst_discoverer_info_get_duration(info.get()) / 1e9;
        summary.container = CapsName(
            GstRef<GstDiscovererStreamInfo>(gst_discoverer_info_get_stream_info(info.get())).get());
        const GstRef<GList> video(gst_discoverer_info_get_video_streams(info.get()));
        const GstRef<GList> audio(gst_discoverer_info_get_audio_streams(info.get()));
        if (video != nullptr) {
            summary.video = CapsName(GST_DISCOVERER_STREAM_INFO(video->data));
        }
        if (audio != nullptr) {
            auto* first = static_cast<GstDiscovererAudioInfo*>(audio->data);
            summary.audio = CapsName(GST_DISCOVERER_STREAM_INFO(first));
            summary.audioDepth = static_cast<int>(gst_discoverer_audio_info_get_depth(first));
            summary.audioRate = static_cast<int>(gst_discoverer_audio_info_get_sample_rate(first));
            summary.audioChannels = static_cast<int>(gst_discoverer_audio_info_get_channels(first));
        }
        summary.videoFrames = summary.video.isEmpty() ? 0 : CountVideoFrames(uri);
    }
    return summary;
}

}  // namespace testing_support
