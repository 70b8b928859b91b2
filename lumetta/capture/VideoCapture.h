#pragma once
// The capture engine: lists cameras and microphones, builds and runs the live
// preview graph with a Sample Grabber in it, and saves photos from it. Every
// step is traced in the diagnostic log under the source name "VideoCapture".
// All operations run on the calling thread; callers keep them from overlapping.

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "lumetta/capture/FrameGrabber.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/Moniker.h"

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

    // Photos.
    bool SaveFrameAsJpeg(const QString& path) { return m_grabber.SaveFrameAsJpeg(path); }

    // What the windows read of the engine's state.
    const QString& DevicePath() const { return m_strDevicePath; }
    const QString& DeviceName() const { return m_strDeviceName; }
    bool IsPreviewBuilt() const { return m_bPreviewBuilt; }
    bool IsPreviewFaked() const { return m_bPreviewFaked; }
    bool IsAudioInGraph() const { return m_bAudioInGraph; }
    const std::shared_ptr<dshow::IGraphBuilder>& Graph() const { return m_pGraph; }
    const std::shared_ptr<dshow::IAMStreamConfig>& StreamConfig() const { return m_pStreamConfig; }
    FrameGrabber& Grabber() { return m_grabber; }

protected:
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
    dshow::FilterRef m_pMux;
    dshow::FilterRef m_pSink;
};
