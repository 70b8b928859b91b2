// Recording graphs of the capture engine: the camera and microphone into an
// AVI or a Windows Media file while the live picture goes on.

#include <QWidget>

#include "lumetta/capture/CaptureLog.h"
#include "lumetta/capture/VideoCapture.h"

using namespace dshow;

// Set by BuildCaptureGraph when the AVI mux offers the interface. It is cleared at the start of
// each StartCapture and in ReleaseInterfaces.
std::shared_ptr<IConfigAviMux> g_pAviConfig;
// Filled by SetOutputFileName in the WMV build and cleared in ReleaseInterfaces.
FilterRef g_pAsfWriter;

namespace {

// Two codes for each container: the AVI pair and the WMV pair are handled alike here.
constexpr int kAvi = 0;
constexpr int kAviToo = 1;
constexpr int kWmv = 2;
constexpr int kWmvToo = 3;
// Stream 1 of the file is the sound: its clock paces the file.
constexpr LONG kAudioStream = 1;

// The name of an AVI recording asked for as WMV: only the file name's own
// ".wmv" changes, so that a folder such as "clips.wmv" keeps its name.
QString WithAviExtension(const QString& path) {
    // With no slash, lastIndexOf gives -1 and the name starts at 0. For "clips/a.wmv", nameStart
    // is 6, the name has 5 characters, and the result is "clips/a.avi".
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    if (path.size() - nameStart >= 4 &&
        path.endsWith(QStringLiteral(".wmv"), Qt::CaseInsensitive)) {
        return path.left(path.size() - 4) + QStringLiteral(".avi");
    }
    return path;
}

}  // namespace

// fileName is both input and output: a WMV asked for without a microphone comes back renamed to
// .avi.
bool VideoCapture::StartCapture(QString& fileName, const QString& audioDevice, int format) {
    CAPTURE_LOG("StartCapture", "Enter the Start Capture");
    m_strAudioDeviceName = audioDevice;
    g_pAviConfig.reset();
    // Filters below the previous audio source are removed before the microphone is set up again.
    if (m_pAudioSource) {
        RemoveDownstream(m_pAudioSource);
    }
    // Without a microphone the recording goes on without sound.
    InitializeAudioDevice();
    m_strCaptureFile = fileName;
    // The preview is stopped before either capture graph is built on the same source.
    StopVideoPreview();

    if (format == kAvi || format == kAviToo) {
        if (!BuildCaptureGraph()) {
            return false;
        }
    } else if (format == kWmv || format == kWmvToo) {
        if (m_pAudioSource) {
            if (!BuildCaptureGraphForWMV()) {
                return false;
            }
        } else {
            // Without a microphone, WMV falls back to AVI. For example, "clip.wmv" becomes
            // "clip.avi", and the caller sees the new name.
            m_strCaptureFile = WithAviExtension(m_strCaptureFile);
            fileName = m_strCaptureFile;
            if (!BuildCaptureGraph()) {
                return false;
            }
        }
    }
    // A format outside the four codes builds nothing, so it continues only when a capture graph
    // was already built.
    if (!m_bCaptureBuilt) {
        return false;
    }

    const REFERENCE_TIME never = MAXLONGLONG;
    // A start time of never serves as a probe: S_OK means the capture streams accept stream
    // control.
    const bool hasStreamControl = m_pBuilder->ControlStream(PinCategory::Capture, MajorType::Any,
                                                            nullptr, &never, nullptr, 0, 0) == S_OK;
    std::shared_ptr<IMediaControl> control;
    if (FAILED(QueryInterface(m_pGraph, control))) {
        CAPTURE_LOG("StartCapture", "Error Cannot get IMediaControl");
        return false;
    }
    // From the moment the graph runs, with no end time.
    m_pBuilder->ControlStream(PinCategory::Capture, MajorType::Any, nullptr, nullptr, &never, 0, 0);
    // With stream control, the graph runs directly. Without it, the graph is paused first and then
    // run. On failure, Stop halts any filters that had started.
    HRESULT hr = hasStreamControl ? control->Run() : control->Pause();
    if (FAILED(hr)) {
        control->Stop();
        control.reset();
        CAPTURE_LOG("StartCapture", "Error  Cannot start graph");
        return false;
    }
    if (!hasStreamControl) {
        hr = control->Run();
        if (FAILED(hr)) {
            control->Stop();
            control.reset();
            CAPTURE_LOG("StartCapture", "Error Cannot run graph");
            return false;
        }
    } else {
        m_pBuilder->ControlStream(PinCategory::Capture, MajorType::Any, nullptr, nullptr, &never, 0,
                                  0);
    }
    CAPTURE_LOG("StartCapture", "End of the Start Capture");
    return true;
}

// Requires a video source. It replaces the preview graph, creates the AVI mux and file writer
// through SetOutputFileName, and then renders capture, preview and, if present, audio.
bool VideoCapture::BuildCaptureGraph() {
    CAPTURE_LOG("BuildCaptureGraph", "Enter the Build Capture Graph");
    if (m_bCaptureBuilt) {
        return true;
    }
    if (!m_pVideoSource) {
        return false;
    }
    if (m_bPreviewBuilt) {
        DismantleGraph();
    }
    if (FAILED(m_pBuilder->SetOutputFileName(SubType::Avi, m_strCaptureFile, m_pMux, m_pSink))) {
        CAPTURE_LOG("BuildCaptureGraph", "Could not create/hookup mux and writer");
        return false;
    }
    if (RenderCaptureStream(m_pMux) != S_OK) {
        CAPTURE_LOG("BuildCaptureGraph", "Cannot render video capture stream");
        return false;
    }
    // The preview goes to a renderer chosen by the builder, alongside the capture stream into the
    // mux.
    if (!RenderPreviewStream()) {
        CAPTURE_LOG("BuildCaptureGraph", "Cannot render video preview stream");
        return false;
    }
    if (m_pAudioSource) {
        if (m_pBuilder->RenderStream(PinCategory::Capture, MajorType::Audio, m_pAudioSource,
                                     nullptr, m_pMux) != S_OK) {
            CAPTURE_LOG("BuildCaptureGraph", "Cannot render audio capture stream");
            return false;
        }
        if (QueryInterface(m_pMux, g_pAviConfig) == S_OK) {
            g_pAviConfig->SetOutputCompatibilityIndex(true);
            if (g_pAviConfig->SetMasterStream(kAudioStream) != S_OK) {
                CAPTURE_LOG("BuildCaptureGraph", "SetMasterStream failed");
                return false;
            }
        }
    }
    // m_bCaptureBuilt is set only after every step has succeeded, including the video window.
    if (SUCCEEDED(SetupVideoWindow())) {
        m_bCaptureBuilt = true;
        return true;
    }
    CAPTURE_LOG("BuildCaptureGraph", "Couldn't initialize video window! ");
    return false;
}

// Builds the same shape as the AVI graph, but the ASF writer receives every stream itself, and
// noSink is not used afterward.
bool VideoCapture::BuildCaptureGraphForWMV() {
    if (m_bCaptureBuilt) {
        return true;
    }
    if (!m_pVideoSource) {
        return false;
    }
    if (m_bPreviewBuilt) {
        DismantleGraph();
    }
    FilterRef noSink;
    if (FAILED(
            m_pBuilder->SetOutputFileName(SubType::Asf, m_strCaptureFile, g_pAsfWriter, noSink))) {
        CAPTURE_LOG("BuildCaptureGraphForWMV", "Could not create/hookup ASF writer");
        return false;
    }
    m_pGraph->AddFilter(g_pAsfWriter, QStringLiteral("ASF Writer"));
    std::shared_ptr<IConfigAsfWriter> config;
    if (FAILED(QueryInterface(g_pAsfWriter, config))) {
        CAPTURE_LOG("BuildCaptureGraphForWMV", "Failed to ConfigureFilterUsingProfileGuid !");
        return false;
    }
    // No profile is applied: the writer records with its default one.
    if (FAILED(RenderCaptureStream(g_pAsfWriter))) {
        CAPTURE_LOG("BuildCaptureGraphForWMV", "Can not build the graph");
        return false;
    }
    if (m_pAudioSource) {
        std::shared_ptr<IConfigAviMux> aviConfig;
        if (QueryInterface(g_pAsfWriter, aviConfig) == S_OK) {
            aviConfig->SetOutputCompatibilityIndex(true);
            if (aviConfig->SetMasterStream(kAudioStream) != S_OK) {
                CAPTURE_LOG("BuildCaptureGraphForWMV", "SetMasterStream failed!");
                return false;
            }
        }
        // Sound is routed into the file only when m_bAudioInGraph is set. Otherwise, the file gets
        // video only.
        if (m_bAudioInGraph &&
            m_pBuilder->RenderStream(PinCategory::Capture, MajorType::Audio, m_pAudioSource,
                                     nullptr, g_pAsfWriter) != S_OK) {
            return false;
        }
    }
    if (!RenderPreviewStream()) {
        CAPTURE_LOG("BuildCaptureGraphForWMV", "Cannot render video preview stream");
        return false;
    }
    if (FAILED(SetupVideoWindow())) {
        return false;
    }
    m_bCaptureBuilt = true;
    return true;
}

// Any result other than S_OK from the interleaved stream, including another success code, leads to
// the plain video attempt, whose result is returned.
HRESULT VideoCapture::RenderCaptureStream(const FilterRef& sink) {
    const HRESULT hr = m_pBuilder->RenderStream(PinCategory::Capture, MajorType::Interleaved,
                                                m_pVideoSource, nullptr, sink);
    return hr == S_OK ? hr
                      : m_pBuilder->RenderStream(PinCategory::Capture, MajorType::Video,
                                                 m_pVideoSource, nullptr, sink);
}

// Returns true at the first S_OK or VFW_S_NOPREVIEWPIN. The destination is null, so the builder
// picks the renderer. Returns false once both types have failed.
bool VideoCapture::RenderPreviewStream() {
    for (MajorType type : {MajorType::Interleaved, MajorType::Video}) {
        const HRESULT hr =
            m_pBuilder->RenderStream(PinCategory::Preview, type, m_pVideoSource, nullptr, nullptr);
        if (hr == VFW_S_NOPREVIEWPIN) {
            m_bPreviewFaked = true;
            return true;
        }
        if (hr == S_OK) {
            return true;
        }
    }
    return false;
}
