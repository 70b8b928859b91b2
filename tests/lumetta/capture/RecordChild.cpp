// A program that records from the virtual devices of LUMETTA_VIRTUAL_DEVICES
// until it is killed: `record_child <file> <format code>`. It prints
// "recording" once the recording runs.

#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "lumetta/capture/VideoCapture.h"
#include "platform/dshow/Devices.h"
#include "platform/dshow/SignalStop.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3 || !dshow::InstallRecordingSignalHandlers()) {
        return 2;
    }
    dshow::SetRealDevicesEnabled(false);
    QWidget owner;
    owner.resize(160, 120);
    owner.show();
    VideoCapture capture;
    QStringList cameras;
    QStringList microphones;
    capture.GetVideoCaptureDevices(cameras);
    capture.GetAudioCaptureDevices(microphones);
    if (cameras.isEmpty() || microphones.isEmpty() ||
        !capture.Initialize(&owner, cameras.front(), &owner, 120, 160) ||
        !capture.StartVideoPreview()) {
        return 3;
    }
    QString file = QString::fromLocal8Bit(argv[1]);
    if (!capture.StartCapture(file, microphones.front(), QByteArray(argv[2]).toInt())) {
        return 4;
    }
    std::puts("recording");
    std::fflush(stdout);
    return app.exec();
}
