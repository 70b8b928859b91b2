#pragma once
// What GStreamer's discoverer reads from a written file: container, the first
// video and audio streams' media types, and the duration.

#include <gst/pbutils/pbutils.h>

#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace testing_support {

struct MediaSummary {
    bool readable = false;
    QString container;  // e.g. "video/x-msvideo", "video/x-ms-asf"
    QString video;      // media type of the first video stream, or empty
    QString audio;      // media type of the first audio stream, or empty
    double seconds = 0;
};

inline QString CapsName(GstDiscovererStreamInfo* info) {
    GstCaps* caps = gst_discoverer_stream_info_get_caps(info);
    QString name;
    if (caps != nullptr && gst_caps_get_size(caps) > 0) {
        name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    }
    if (caps != nullptr) {
        gst_caps_unref(caps);
    }
    return name;
}

inline MediaSummary Discover(const QString& file) {
    MediaSummary summary;
    gst_init(nullptr, nullptr);
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, nullptr);
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.constData(), nullptr);
    if (info != nullptr && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        summary.readable = true;
        summary.seconds = gst_discoverer_info_get_duration(info) / 1e9;
        GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
        summary.container = CapsName(top);
        gst_discoverer_stream_info_unref(top);
        GList* video = gst_discoverer_info_get_video_streams(info);
        GList* audio = gst_discoverer_info_get_audio_streams(info);
        if (video != nullptr) {
            summary.video = CapsName(GST_DISCOVERER_STREAM_INFO(video->data));
        }
        if (audio != nullptr) {
            summary.audio = CapsName(GST_DISCOVERER_STREAM_INFO(audio->data));
        }
        gst_discoverer_stream_info_list_free(video);
        gst_discoverer_stream_info_list_free(audio);
    }
    if (info != nullptr) {
        gst_discoverer_info_unref(info);
    }
    g_object_unref(discoverer);
    return summary;
}

}  // namespace testing_support
