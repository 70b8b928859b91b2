// Makes the pictures of the sample launcher configuration into a folder. Run
// by hand after changing a picture, and commit the results:
//   hearthdesk-make-images hearthdesk/data/Images
// The outputs are the same on every run, so an unchanged picture shows no
// difference in the repository.

#include <QDir>
#include <QSaveFile>
#include <cstdio>

#include "hearthdesk/ui/tools/Assets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hearthdesk-make-images <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(dir.path()));
        return 1;
    }
    bool ok = true;
    for (const hearthdesk::assets::NamedPicture& picture : hearthdesk::assets::DrawPictures()) {
        // Each file is either written whole or left as it was.
        const QString path = dir.filePath(QString::fromLatin1(picture.file));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !picture.image.save(&file, "PNG") ||
            !file.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
