// Makes the webcam program's pictures, recording indicator and shutter sound
// into a folder. Run by hand after changing an asset, and commit the results:
//   QT_QPA_PLATFORM=offscreen lumetta-make-images lumetta/data/Images
// The outputs are the same on every run, so an unchanged asset shows no
// difference in the repository.

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>
#include <functional>

#include "lumetta/skin/tools/Assets.h"

namespace {

// Each file is either written whole or left as it was.
bool WriteFile(const QString& path, const std::function<bool(QSaveFile&)>& write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
        return false;
    }
    return WriteFile(path, [&bytes](QSaveFile& file) { return file.write(bytes) == bytes.size(); });
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures' text needs the fonts of a GUI application.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumetta-make-images <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(dir.path()));
        return 1;
    }
    auto at = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    bool ok = true;
    for (const assets::NamedPicture& picture : assets::DrawPictures()) {
        ok &= WriteFile(at(picture.file),
                        [&picture](QSaveFile& file) { return picture.image.save(&file, "PNG"); });
    }
    ok &= WriteBytes(at("Recording.gif"), assets::RecordingIndicatorGif());
    ok &= WriteBytes(at("camera-click-1.wav"), assets::ShutterSoundWav());
    return ok ? 0 : 1;
}
