#pragma once
// An engine over virtual cameras, with its log records since the test began.

#include <QFile>
#include <QWidget>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/log/DiagLog.h"
#include "platform/dshow/VirtualDeviceFixture.h"
#include "support/qt/LogRecords.h"

// The engine with the members the window sets through other operations
// reachable, and its device tables readable.
class TestCapture : public VideoCapture {
public:
    using VideoCapture::m_devicePaths;
    using VideoCapture::m_devices;
    using VideoCapture::m_pAudioMoniker;
    using VideoCapture::m_pAudioSource;
    using VideoCapture::m_pVideoMoniker;
    using VideoCapture::m_strAudioDeviceName;
};

class CaptureTest : public testing_support::VirtualDeviceTest {
protected:
    void SetUp() override {
        VirtualDeviceTest::SetUp();
        m_logStart = QFile(LogPath()).size();
        owner.resize(320, 240);
        owner.show();
    }

    static QString LogPath() { return QString::fromStdString(CDiagLog::Instance().FilePath()); }

    // "function@message" of every record written since the test began.
    QStringList LogRecords() const {
        return testing_support::LogRecords(LogPath(), m_logStart, "VideoCapture");
    }

    bool Logged(const char* function, const char* message) const {
        return LogRecords().contains(QStringLiteral("VideoCapture::%1@%2")
                                         .arg(QLatin1String(function), QString::fromUtf8(message)));
    }

    // Lists the cameras and starts the preview on one, as the window does.
    bool StartPreview(const QString& name, int width, int height) {
        QStringList devices;
        capture.GetVideoCaptureDevices(devices);
        capture.StopVideoPreview();
        if (!capture.Initialize(&owner, name, &owner, height, width)) {
            capture.ReleaseInterfaces();
            return false;
        }
        return capture.StartVideoPreview();
    }

    dshow::VideoRenderer* Renderer() const;

    // Running time of the camera graph in seconds (0 when it is not running).
    double RunningSeconds() const;
    // Records until the graph has run this long, then stops as the window
    // does; returns the recorded span.
    double RecordFor(double seconds);
    // A recording of this long from a moving virtual camera and a microphone,
    // by format code; the file's name as the engine returned it.
    QString RecordClip(const QString& name, int code, double seconds);

    qint64 m_logStart = 0;
    QWidget owner;
    TestCapture capture;
};
