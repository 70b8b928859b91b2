#pragma once
// The capture engine: lists cameras and microphones, builds and runs the live
// preview graph with a Sample Grabber in it, and saves photos from it. Every
// step is traced in the diagnostic log under the source name "VideoCapture".
// All operations run on the calling thread; callers keep them from overlapping,
// with one exception: SaveFrameAsJpeg may run on a burst worker while the UI
// thread rebuilds the preview (the frame grabber locks its frame, see
// FrameGrabber.h).

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "lumetta/capture/FrameGrabber.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/Moniker.h"
#include "platform/dshow/Recording.h"

class QWidget;

class VideoCapture {
public:
    VideoCapture();
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // Graph events reach the notify window as this message.
    static constexpr ui::UINT WM_GRAPHNOTIFY = ui::WM_APP + 1;
    static constexpr int kFrameRate = 14;

    // Devices.
    bool GetVideoCaptureDevices(QStringList& devices);
    bool GetAudioCaptureDevices(QStringList& devices);
    bool GetVideoResolutions(QStringList& sizes, const QString& name,
                             const dshow::MonikerRef& moniker = {});
    dshow::HRESULT BindVideoDevice(dshow::FilterRef& filter, const dshow::MonikerRef& moniker,
                                   const QString& name);
    bool FindAudioCaptureDevice();
    dshow::HRESULT ConnectToSelectedAudioCaptureDevice();
    bool InitializeAudioDevice();
    bool ShowDevicePropertyPages();
    // The suffix that tells a repeated name apart ("" when the name is new).
    static QString MakeUniqueDeviceName(const QStringList& devices, const QString& name);

    // Preview graph.
    bool Initialize(QObject* notifyWindow, const QString& name, QWidget* owner, int height,
                    int width);
    dshow::HRESULT GetDirectShowInterfaces(QObject* notifyWindow);
    bool BuildPreviewGraph();
    dshow::HRESULT SetupVideoWindow();
    bool StartVideoPreview();
    bool StopVideoPreview();
    bool DismantleGraph();
    void RemoveDownstream(const dshow::FilterRef& filter);
    void ReleaseInterfaces();

    // Recording (VideoCaptureRecord.cpp). Format codes 0 and 1 record AVI,
    // 2 and 3 WMV (AVI, with the name changed to ".avi", when no microphone
    // could be bound). The name may come back changed.
    bool StartCapture(QString& fileName, const QString& audioDevice, int format);
    bool BuildCaptureGraph();
    bool BuildCaptureGraphForWMV();

    // Playback of a recording in a window of the review (VideoCapturePlayback.cpp).
    void OpenPlayback(const QString& file, QWidget* window);
    void RewindPlayback();
    void ClosePlayback();

    // Photos.
    bool SaveFrameAsJpeg(const QString& path) { return m_grabber.SaveFrameAsJpeg(path); }
    // The playback's current picture as BMP bytes in "result.png" (in the
    // current folder, or the user's runtime folder when installed: see
    // lumetta/store/UserFiles.h), for the review window to show.
    void SaveCurrentImage();

    // What the windows read of the engine's state.
    const QString& DevicePath() const { return m_strDevicePath; }
    const QString& DeviceName() const { return m_strDeviceName; }
    bool IsPreviewBuilt() const { return m_bPreviewBuilt; }
    bool IsPreviewFaked() const { return m_bPreviewFaked; }
    bool IsAudioInGraph() const { return m_bAudioInGraph; }
    bool IsCaptureBuilt() const { return m_bCaptureBuilt; }
    const QString& CaptureFile() const { return m_strCaptureFile; }
    // The playback graph's interfaces; the review window runs and pauses
    // through PlayControl directly.
    const std::shared_ptr<dshow::IMediaControl>& PlayControl() const { return m_pPlayMC; }
    const std::shared_ptr<dshow::IMediaPosition>& PlayPosition() const { return m_pPlayPosition; }
    const std::shared_ptr<dshow::IMediaSeeking>& PlaySeeking() const { return m_pPlaySeeking; }
    const std::shared_ptr<dshow::IGraphBuilder>& PlayGraph() const { return m_pPlayGraph; }
    const std::shared_ptr<dshow::IGraphBuilder>& Graph() const { return m_pGraph; }
    const std::shared_ptr<dshow::IAMStreamConfig>& StreamConfig() const { return m_pStreamConfig; }
    FrameGrabber& Grabber() { return m_grabber; }

protected:
    // The camera's capture output into a recording sink: as an interleaved
    // stream, else as video; the result of the last attempt.
    dshow::HRESULT RenderCaptureStream(const dshow::FilterRef& sink);
    // The preview branch of a recording graph: the camera's preview output,
    // or one split from its capture output (sets m_bPreviewFaked).
    bool RenderPreviewStream();

    // Device state.
    QStringList m_deviceNames;
    std::map<QString, dshow::MonikerRef> m_devices;  // ordinal, case-sensitive keys
    std::map<QString, QString> m_devicePaths;
    QString m_strDeviceName;
    QString m_strDevicePath;
    dshow::MonikerRef m_pVideoMoniker;
    QString m_strAudioDeviceName;
    dshow::MonikerRef m_pAudioMoniker;
    dshow::FilterRef m_pAudioSource;
    bool m_bAudioInGraph = false;

    // Graph state.
    QWidget* m_hwndOwner = nullptr;
    QObject* m_hwndNotify = nullptr;
    int m_nFrameRate = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bPreviewBuilt = false;
    bool m_bCaptureBuilt = false;
    bool m_bPreviewFaked = false;
    std::shared_ptr<dshow::IGraphBuilder> m_pGraph;
    std::shared_ptr<dshow::ICaptureGraphBuilder2> m_pBuilder;
    std::shared_ptr<dshow::IMediaControl> m_pMC;
    std::shared_ptr<dshow::IVideoWindow> m_pVW;
    std::shared_ptr<dshow::IMediaEventEx> m_pME;
    std::shared_ptr<dshow::IAMStreamConfig> m_pStreamConfig;
    dshow::FilterRef m_pVideoSource;
    FrameGrabber m_grabber;

    // Recording outputs (multiplexer and file writer), released with the
    // preview's topology.
    QString m_strCaptureFile;
    dshow::FilterRef m_pMux;
    dshow::FilterRef m_pSink;

    // Playback graph, independent of the camera's.
    std::shared_ptr<dshow::IGraphBuilder> m_pPlayGraph;
    std::shared_ptr<dshow::IVideoWindow> m_pPlayVW;
    std::shared_ptr<dshow::IMediaControl> m_pPlayMC;
    std::shared_ptr<dshow::IMediaSeeking> m_pPlaySeeking;
    std::shared_ptr<dshow::IMediaPosition> m_pPlayPosition;
};

// The current AVI multiplexer's settings and the current Windows Media writer,
// process-wide: there is one engine per process.
extern std::shared_ptr<dshow::IConfigAviMux> g_pAviConfig;
extern dshow::FilterRef g_pAsfWriter;
