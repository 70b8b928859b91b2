#pragma once
// The recording sinks of a capture graph: the AVI multiplexer with its file
// writer (video as Motion JPEG, sound as 16-bit PCM at its pin's rate and
// channels) and the Windows Media writer (WMV2 video, WMA2 sound in an ASF
// file). Each input passes a gate that stream control opens and closes; the
// graph ends them with end-of-stream so that every file is finished with its
// index and headers.

#include <atomic>

#include "platform/dshow/Filter.h"

namespace dshow {

// The AVI multiplexer's settings.
class ConfigAviMux {
public:
    virtual ~ConfigAviMux() = default;
    // The stream (input index) whose clock paces the file; -1 for none.
    virtual HRESULT SetMasterStream(LONG stream) = 0;
    virtual HRESULT GetMasterStream(LONG& stream) const = 0;
    // An old-style index besides the extended one, for older players.
    virtual HRESULT SetOutputCompatibilityIndex(bool compatible) = 0;
    virtual HRESULT GetOutputCompatibilityIndex(bool& compatible) const = 0;
};
using IConfigAviMux = ConfigAviMux;

// The file a writer fills.
class FileSinkFilter {
public:
    virtual ~FileSinkFilter() = default;
    // Checks that the file can be created and written; E_ACCESSDENIED when
    // not (missing or read-only folder, full disk).
    virtual HRESULT SetFileName(const QString& file) = 0;
    virtual HRESULT GetCurFile(QString& file) const = 0;
};
using IFileSinkFilter = FileSinkFilter;

// The Windows Media writer's settings: it writes with its default profile.
class ConfigAsfWriter {
public:
    virtual ~ConfigAsfWriter() = default;
    // A short description of the profile in use.
    virtual HRESULT GetCurrentProfile(QString& profile) const = 0;
};
using IConfigAsfWriter = ConfigAsfWriter;

// A filter whose inputs end in a file. Buffers outside the stream-control
// window (start and stop in stream time, 100-ns units) are not written.
class RecordingSink : public BaseFilter {
public:
    bool NeedsEndOfStream() const override { return true; }
    // Null start means now, null stop means never.
    void SetStreamWindow(const REFERENCE_TIME* start, const REFERENCE_TIME* stop);
    void Teardown() override;

protected:
    // The input branch for a pin: a queue on its own thread, then converter
    // and encoder chosen by the connected stream's major type, ending in a new
    // request pad of the multiplexer. Returns the branch's gated input pad.
    GstRef<GstPad> BuildInput(Pin& pin, GstElement* mux, const char* videoEncoder,
                              const char* audioEncoder, GstElement** encoder = nullptr);
    // A filesink writing m_file, added to the bin.
    GstElement* AddFileSink(GstBin* bin) const;
    HRESULT CheckWritable(const QString& file);
    HRESULT CurrentFile(QString& file) const;

    QString m_file;
    GstBin* m_bin = nullptr;
    GstElement* m_mux = nullptr;

private:
    static int OnBuffer(GstPad* pad, void* info, void* self);
    std::atomic<REFERENCE_TIME> m_start{-1};  // -1: from now
    std::atomic<REFERENCE_TIME> m_stop{-1};   // -1: no end
};

// Two inputs of any type, "Input 01" and "Input 02", and "AVI Out".
class AviMux : public RecordingSink, public ConfigAviMux {
public:
    AviMux();
    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    GstRef<GstPad> OutputPad(Pin& pin) override;

    HRESULT SetMasterStream(LONG stream) override;
    HRESULT GetMasterStream(LONG& stream) const override;
    HRESULT SetOutputCompatibilityIndex(bool compatible) override;
    HRESULT GetOutputCompatibilityIndex(bool& compatible) const override;

private:
    LONG m_masterStream = -1;
    bool m_compatibilityIndex = false;
};

// Writes what reaches its "in" pin to the file.
class FileWriter : public RecordingSink, public FileSinkFilter {
public:
    FileWriter();
    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    void Teardown() override { m_sink = nullptr; }
    HRESULT SetFileName(const QString& file) override { return CheckWritable(file); }
    HRESULT GetCurFile(QString& file) const override;

private:
    GstElement* m_sink = nullptr;
};

// "Audio Input 01" and "Video Input 01" into one ASF file.
class AsfWriter : public RecordingSink, public FileSinkFilter, public ConfigAsfWriter {
public:
    AsfWriter();
    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    HRESULT SetFileName(const QString& file) override { return CheckWritable(file); }
    HRESULT GetCurFile(QString& file) const override;
    HRESULT GetCurrentProfile(QString& profile) const override;
};

}  // namespace dshow
