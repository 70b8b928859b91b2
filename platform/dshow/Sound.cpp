#include "platform/dshow/Sound.h"

#include <gst/gst.h>

#include <QFileInfo>
#include <QUrl>
#include <thread>

#include "platform/dshow/Devices.h"
#include "platform/dshow/GstRef.h"
#include "platform/dshow/Log.h"

namespace dshow {

namespace {

// How long a sound may take to start (decoders found, output opened).
constexpr GstClockTime kStartWait = 10 * GST_SECOND;
// Beyond its own length, how long a playing sound may take to end; and the
// whole wait for a sound whose length is not known.
constexpr GstClockTime kEndMargin = 10 * GST_SECOND;
constexpr GstClockTime kUnknownLengthWait = 60 * GST_SECOND;
// playbin's flags: sound only (soft volume on), no pictures or subtitles.
constexpr guint kPlayAudioOnly = 0x2 | 0x10;

// The first sound output that opens here, found once per process; else none.
const char* SoundOutputFactory() {
    static const char* const factory = []() -> const char* {
        for (const char* candidate : {"pulsesink", "alsasink"}) {
            const GstRef<GstElement> sink = Sink(gst_element_factory_make(candidate, nullptr));
            if (sink == nullptr) {
                continue;
            }
            const bool opens =
                gst_element_set_state(sink.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
            gst_element_set_state(sink.get(), GST_STATE_NULL);
            if (opens) {
                return candidate;
            }
        }
        return nullptr;
    }();
    return qEnvironmentVariable("LUMETTA_SOUND_OUTPUT") == QLatin1String("none") ? nullptr
                                                                                 : factory;
}

// Waits on the pipeline's own bus for one of the kinds; false on an error or
// when the time runs out.
bool WaitFor(GstElement* pipeline, GstMessageType kinds, GstClockTime timeout) {
    const GstRef<GstBus> bus(gst_element_get_bus(pipeline));
    const GstRef<GstMessage> message(gst_bus_timed_pop_filtered(
        bus.get(), timeout, static_cast<GstMessageType>(kinds | GST_MESSAGE_ERROR)));
    return message != nullptr && GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_ERROR;
}

bool PlayToEnd(const QString& file) {
    const GstRef<GstElement> output = Sink(MakeSoundOutput());
    const GstRef<GstElement> player = Sink(gst_element_factory_make("playbin", nullptr));
    if (output == nullptr || player == nullptr) {
        qCWarning(lcDshow) << "cannot play the sound" << file << ": no sound output or playbin";
        return false;
    }
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
    g_object_set(player.get(), "uri", uri.constData(), "audio-sink", output.get(), "flags",
                 kPlayAudioOnly, nullptr);
    bool played =
        gst_element_set_state(player.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE &&
        WaitFor(player.get(), GST_MESSAGE_ASYNC_DONE, kStartWait);
    if (played) {
        gint64 length = 0;
        const bool known =
            gst_element_query_duration(player.get(), GST_FORMAT_TIME, &length) && length > 0;
        played =
            WaitFor(player.get(), GST_MESSAGE_EOS,
                    known ? static_cast<GstClockTime>(length) + kEndMargin : kUnknownLengthWait);
    }
    gst_element_set_state(player.get(), GST_STATE_NULL);
    if (!played) {
        qCWarning(lcDshow) << "cannot play the sound" << file << "to its end";
    }
    return played;
}

}  // namespace

GstElement* MakeSoundOutput() {
    const char* factory = SoundOutputFactory();
    GstElement* output = gst_element_factory_make(factory ? factory : "fakesink", nullptr);
    if (output != nullptr && factory == nullptr) {
        g_object_set(output, "sync", TRUE, nullptr);
    }
    return output;
}

bool PlaySound(const QString& file, bool synchronous) {
    if (!QFileInfo(file).isFile() || !EnsureGStreamer()) {
        qCWarning(lcDshow) << "cannot play the sound" << file << ": no such file";
        return false;
    }
    if (synchronous) {
        return PlayToEnd(file);
    }
    std::thread([file] { PlayToEnd(file); }).detach();
    return true;
}

}  // namespace dshow
