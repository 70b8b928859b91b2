#pragma once
// Filters of a playback graph: the source that reads and decodes a recorded
// file, and the default sound output.

#include "platform/dshow/Filter.h"

namespace dshow {

// What a file holds, found before the graph is built.
struct MediaFileInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    REFERENCE_TIME duration = 0;
};
// False when the file cannot be read or has no stream to play.
bool DiscoverMediaFile(const QString& file, MediaFileInfo& info);

// Decodes the file; "Video" and "Audio" outputs for the streams it has.
class MediaFileSource : public BaseFilter {
public:
    MediaFileSource(const QString& file, const MediaFileInfo& info);
    bool IsSource() const override { return true; }
    bool Build(GstBin* bin) override;
    GstRef<GstPad> OutputPad(Pin& pin) override;
    void Teardown() override;
    const MediaFileInfo& Info() const { return m_info; }

private:
    static void OnPadAdded(GstElement* decoder, GstPad* pad, void* self);
    QString m_file;
    MediaFileInfo m_info;
    GstElement* m_video = nullptr;  // decoded streams are joined to these
    GstElement* m_audio = nullptr;
};

// Plays sound on the default output, or paces it silently when the machine
// has none.
class AudioRenderer : public BaseFilter {
public:
    AudioRenderer();
    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    void Teardown() override { m_input = nullptr; }

private:
    GstElement* m_input = nullptr;
};

}  // namespace dshow
