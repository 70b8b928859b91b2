#pragma once
// An engine over virtual cameras, with its log records since the test began.

#include <QFile>
#include <QWidget>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/log/DiagLog.h"
#include "platform/dshow/VirtualDeviceFixture.h"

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
        QFile file(LogPath());
        QStringList records;
        if (!file.open(QIODevice::ReadOnly)) {
            return records;
        }
        file.seek(m_logStart);
        for (const QByteArray& line : file.readAll().split('\n')) {
            // date@source@function@line@message
            const QList<QByteArray> fields = line.chopped(line.endsWith('\r') ? 1 : 0).split('@');
            if (fields.size() >= 5 && fields[1] == "VideoCapture") {
                records << QString::fromUtf8(fields[2] + "@" + fields.mid(4).join('@'));
            }
        }
        return records;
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

    qint64 m_logStart = 0;
    QWidget owner;
    TestCapture capture;
};
