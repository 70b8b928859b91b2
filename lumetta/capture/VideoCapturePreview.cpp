// The live preview graph of the capture engine.

#include <QWidget>

#include "lumetta/capture/CaptureLog.h"
#include "lumetta/capture/VideoCapture.h"

using namespace dshow;

namespace {
// 100-ns units per second: a frame interval is this divided by the rate.
constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;
}  // namespace

bool VideoCapture::Initialize(QObject* notifyWindow, const QString& name, QWidget* owner,
                              int height, int width) {
    CAPTURE_LOG("Initialize", "Enter the Initialize() Method");
    m_strDeviceName = name;
    // A name missing from m_devicePaths leaves the device path empty instead of failing here.
    const auto path = m_devicePaths.find(name);
    m_strDevicePath = path != m_devicePaths.end() ? path->second : QString();
    // Filters left below the sources by an earlier session are removed, and both built flags are
    // cleared, before the fields are overwritten.
    DismantleGraph();

    m_nWidth = width;
    m_hwndOwner = owner;
    m_hwndNotify = notifyWindow;
    m_nHeight = height;
    m_nFrameRate = kFrameRate;
    m_bPreviewBuilt = false;
    m_bCaptureBuilt = false;
    m_bPreviewFaked = false;

    // Each step stops at its first failure and returns false. Interfaces obtained so far stay held
    // until ReleaseInterfaces.
    if (FAILED(GetDirectShowInterfaces(notifyWindow))) {
        CAPTURE_LOG("Initialize", "Failed to get video interfaces");
        return false;
    }
    if (FAILED(m_pBuilder->SetFiltergraph(m_pGraph))) {
        CAPTURE_LOG("Initialize", "Failed to set capture filter graph!");
        return false;
    }
    if (FAILED(BindVideoDevice(m_pVideoSource, {}, QString()))) {
        CAPTURE_LOG("Initialize", "Failed to connect to the device ");
        return false;
    }
    if (FAILED(m_pGraph->AddFilter(m_pVideoSource, QStringLiteral("Video Capture")))) {
        CAPTURE_LOG("Initialize", "Couldn't add the capture filter to the graph!");
        m_pVideoSource.reset();
        return false;
    }
    // An interleaved capture stream is asked for first, then the plain video stream.
    // m_pStreamConfig may stay empty, which the format step below checks before use.
    if (m_pBuilder->FindInterface(PinCategory::Capture, MajorType::Interleaved, m_pVideoSource,
                                  m_pStreamConfig) != S_OK) {
        m_pBuilder->FindInterface(PinCategory::Capture, MajorType::Video, m_pVideoSource,
                                  m_pStreamConfig);
    }
    // Building once and taking it down again leaves the capture output free
    // for the format to be set.
    BuildPreviewGraph();
    // DismantleGraph removes every filter downstream of the sources and clears m_bPreviewBuilt, so
    // the next BuildPreviewGraph builds the graph anew.
    DismantleGraph();

    AM_MEDIA_TYPE type;
    if (m_pStreamConfig && m_pStreamConfig->GetFormat(type) == S_OK &&
        type.formattype == FormatType::VideoInfo) {
        // A frame interval comes from the rate: at 25 frames per second, 10000000 / 25 gives
        // 400000 units, which is 40 ms per frame.
        type.video.AvgTimePerFrame = kUnitsPerSecond / m_nFrameRate;
        type.video.bmiHeader.biHeight = m_nHeight;
        type.video.bmiHeader.biWidth = m_nWidth;
        if (m_pStreamConfig->SetFormat(type) != S_OK) {
            CAPTURE_LOG("Initialize", "Cannot set frame rate for preview");
        }
        FreeMediaType(type);
    }
    CAPTURE_LOG("Initialize", "End of the Initialize() method");
    return true;
}

// Builds the filter graph and capture builder, then takes the control, window and event interfaces
// from the graph, in that order. The first failure is returned with its HRESULT.
HRESULT VideoCapture::GetDirectShowInterfaces(QObject* notifyWindow) {
    HRESULT hr = CreateFilterGraph(m_pGraph);
    if (FAILED(hr)) {
        CAPTURE_LOG("GetDirectShowInterfaces", "Couldn't initialize Filter Graph!");
        return hr;
    }
    hr = CreateCaptureGraphBuilder(m_pBuilder);
    if (FAILED(hr)) {
        CAPTURE_LOG("GetDirectShowInterfaces", "Couldn't initialize Capture  Graph Builder!");
        return hr;
    }
    hr = QueryInterface(m_pGraph, m_pMC);
    if (FAILED(hr)) {
        CAPTURE_LOG("GetDirectShowInterfaces", "Couldn't initialize Filter Graph!");
        return hr;
    }
    hr = QueryInterface(m_pGraph, m_pVW);
    if (FAILED(hr)) {
        CAPTURE_LOG("GetDirectShowInterfaces", "Couldn't Initialize Video Window");
        return hr;
    }
    hr = QueryInterface(m_pGraph, m_pME);
    if (FAILED(hr)) {
        CAPTURE_LOG("GetDirectShowInterfaces", "Couldn't Process the event");
        return hr;
    }
    // Graph events arrive at notifyWindow as WM_GRAPHNOTIFY. The result of this call is the
    // function's result.
    hr = m_pME->SetNotifyWindow(notifyWindow, WM_GRAPHNOTIFY, 0);
    CAPTURE_LOG("GetDirectShowInterfaces", "End of the GetDirectShowInterfaces()");
    return hr;
}

bool VideoCapture::BuildPreviewGraph() {
    CAPTURE_LOG("BuildPreviewGraph", "Enter the Build Preview Graph");
    // An already built preview returns at once. A built capture graph is taken down first because
    // both use the source's outputs.
    if (m_bPreviewBuilt) {
        return true;
    }
    if (m_bCaptureBuilt) {
        DismantleGraph();
    }
    // A burst worker may be saving a photo: it finishes with the old grabber
    // or finds none, never one half replaced.
    m_grabber.Detach();
    FilterRef grabberFilter;
    if (!m_pGraph || FAILED(CreateSampleGrabber(grabberFilter)) ||
        FAILED(m_pGraph->AddFilter(grabberFilter, QStringLiteral("Sample Grabber")))) {
        CAPTURE_LOG("BuildPreviewGraph", "Couldn't add the SampleGrabber filter to the graph");
        return false;
    }
    if (FAILED(m_grabber.Attach(grabberFilter)) || FAILED(m_grabber.SetGrabberMediaType())) {
        CAPTURE_LOG("BuildPreviewGraph", "Couldn't set the SampleGrabber media type!");
        return false;
    }
    // The second RenderStream is tried only when the first gives neither S_OK nor
    // VFW_S_NOPREVIEWPIN. VFW_S_NOPREVIEWPIN counts as success and marks the preview as taken from
    // the capture pin.
    HRESULT hr = m_pBuilder->RenderStream(PinCategory::Preview, MajorType::Interleaved,
                                          m_pVideoSource, m_grabber.filter, nullptr);
    if (hr != VFW_S_NOPREVIEWPIN && hr != S_OK) {
        hr = m_pBuilder->RenderStream(PinCategory::Preview, MajorType::Video, m_pVideoSource,
                                      m_grabber.filter, nullptr);
    }
    if (hr == VFW_S_NOPREVIEWPIN) {
        CAPTURE_LOG("BuildPreviewGraph",
                    "preview was faked up for us using the (only) capture pin");
        m_bPreviewFaked = true;
    } else if (hr != S_OK) {
        CAPTURE_LOG("BuildPreviewGraph", "This graph cannot preview!");
        m_bPreviewBuilt = false;
        return false;
    }
    // A format that cannot be read is only logged, and the build goes on.
    if (FAILED(m_grabber.ReadGrabberFormat())) {
        CAPTURE_LOG("BuildPreviewGraph", "Couldn't Get the sample Grabber Media type!");
    }
    if (FAILED(SetupVideoWindow())) {
        CAPTURE_LOG("BuildPreviewGraph", "Couldn't initialize video window!");
        return false;
    }
    // Only the frame interval is changed, so the width and height set by Initialize are kept.
    if (m_pStreamConfig) {
        AM_MEDIA_TYPE type;
        hr = m_pStreamConfig->GetFormat(type);
        if (FAILED(hr)) {
            CAPTURE_LOG("BuildPreviewGraph", "Couldn't get the Media type format");
        }
        if (hr == S_OK && type.formattype == FormatType::VideoInfo) {
            type.video.AvgTimePerFrame = kUnitsPerSecond / m_nFrameRate;
            if (m_pStreamConfig->SetFormat(type) != S_OK) {
                CAPTURE_LOG("BuildPreviewGraph", "Cannot set frame rate for preview");
            }
            FreeMediaType(type);
        }
    }
    m_bPreviewBuilt = true;
    return true;
}

// With a null owner, the window is owned by nothing and is not sized. The result is that of
// put_Visible.
HRESULT VideoCapture::SetupVideoWindow() {
    HRESULT hr = m_pVW->put_Owner(m_hwndOwner);
    if (FAILED(hr)) {
        CAPTURE_LOG("SetupVideoWindow", "Cannot Own the window");
        return hr;
    }
    hr = m_pVW->put_WindowStyle(WS_CHILD | WS_CLIPCHILDREN);
    if (FAILED(hr)) {
        CAPTURE_LOG("SetupVideoWindow", "Cannot set the video window style");
        return hr;
    }
    if (m_hwndOwner != nullptr) {
        const QRect client = m_hwndOwner->rect();
        m_pVW->SetWindowPosition(0, 0, client.width(), client.height());
    }
    hr = m_pVW->put_Visible(OATRUE);
    if (FAILED(hr)) {
        CAPTURE_LOG("SetupVideoWindow", "Cannot visible the video window ");
    }
    return hr;
}

bool VideoCapture::StartVideoPreview() {
    CAPTURE_LOG("StartVideoPreview", "Enter the Start Video Preview() ");
    // A failed build is only logged. Whatever graph exists is still run, and the result of Run
    // decides the return value.
    if (!BuildPreviewGraph()) {
        CAPTURE_LOG("StartVideoPreview", "Couldn't build  the preview graph! ");
    }
    std::shared_ptr<IMediaControl> control;
    bool running = false;
    if (SUCCEEDED(QueryInterface(m_pGraph, control))) {
        running = SUCCEEDED(control->Run());
        if (!running) {
            CAPTURE_LOG("StartVideoPreview", "stop parts that ran ");
            // Stop after a failed Run puts back into the stopped state any filters that had
            // started.
            control->Stop();
        }
    }
    if (running) {
        CAPTURE_LOG("StartVideoPreview", "End of the Start Video Preview() ");
        return true;
    }
    CAPTURE_LOG("StartVideoPreview", "Cannot run preview graph");
    return false;
}

bool VideoCapture::StopVideoPreview() {
    CAPTURE_LOG("StopVideoPreview", "Stop the Video Preview entered");
    // With no control interface, there is nothing to stop, and that counts as success.
    if (!m_pMC) {
        CAPTURE_LOG("StopVideoPreview", "if(NULL == m_pMC) ");
        return true;
    }
    CAPTURE_LOG("StopVideoPreview", "if(NULL == m_pMC) condition false");
    // The first stop finishes a recording's file; a file cut short by a write
    // error (a full disk) fails it, and the recording must not pass for done.
    const HRESULT finished = m_pMC->StopWhenReady();
    if (FAILED(finished)) {
        // The HRESULT is written as eight hexadecimal digits with leading zeros.
        CDiagLog::Instance().Write(
            "VideoCapture", "VideoCapture::StopVideoPreview", __LINE__,
            QStringLiteral("Couldn't write the capture file %1 to its end (error 0x%2)")
                .arg(m_strCaptureFile)
                .arg(static_cast<quint32>(finished), 8, 16, QLatin1Char('0')));
    }
    // Stop runs even after StopWhenReady failed, so the graph always ends stopped. A failed Stop
    // is reported first, before the write error.
    if (FAILED(m_pMC->Stop())) {
        CAPTURE_LOG("StopVideoPreview", "Couldn't stop the graph!");
        return false;
    }
    if (FAILED(finished)) {
        return false;
    }
    CAPTURE_LOG("StopVideoPreview", "Stop the Video Preview closed");
    return true;
}

// The sink and mux references are dropped, and then everything below both sources is removed. The
// source filters themselves stay in the graph. The return value is always true.
bool VideoCapture::DismantleGraph() {
    m_pSink.reset();
    m_pMux.reset();
    if (m_pVideoSource) {
        RemoveDownstream(m_pVideoSource);
    }
    if (m_pAudioSource) {
        RemoveDownstream(m_pAudioSource);
    }
    m_bPreviewBuilt = false;
    m_bCaptureBuilt = false;
    return true;
}

// The removal is depth first: each downstream chain is removed from its far end back toward the
// source. For source → grabber → renderer, the renderer is disconnected and removed first, then
// the grabber.
void VideoCapture::RemoveDownstream(const FilterRef& filter) {
    if (!filter || !m_pGraph) {
        return;
    }
    for (const PinRef& pin : filter->EnumPins()) {
        const PinRef peer = pin->ConnectedTo();
        // Only output pins connected to an input pin lead downstream. Unconnected pins are
        // skipped.
        if (!peer || peer->QueryDirection() != PinDirection::Input) {
            continue;
        }
        const FilterRef downstream = peer->QueryFilter()->shared_from_this();
        RemoveDownstream(downstream);
        m_pGraph->Disconnect(peer);
        m_pGraph->Disconnect(pin);
        m_pGraph->RemoveFilter(downstream);
    }
}

// The graph is stopped and its notifications are detached before anything is released. The video
// window is hidden and unparented so it does not stay inside the owner.
void VideoCapture::ReleaseInterfaces() {
    if (m_pMC) {
        m_pMC->Stop();
    }
    if (m_pME) {
        m_pME->SetNotifyWindow(nullptr, WM_GRAPHNOTIFY, 0);
    }
    if (m_pVW) {
        m_pVW->put_Visible(OAFALSE);
        m_pVW->put_Owner(nullptr);
    }
    m_pStreamConfig.reset();
    m_pMC.reset();
    m_pME.reset();
    m_pVW.reset();
    m_pGraph.reset();
    m_pBuilder.reset();
    m_pVideoSource.reset();
    m_pAudioSource.reset();
    g_pAviConfig.reset();
    g_pAsfWriter.reset();
}
