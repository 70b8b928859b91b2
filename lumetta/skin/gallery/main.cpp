// lumetta-skin-gallery [folder]: shows every skinned control over the
// program's background. The folder holds "Images" (default: the working
// folder when it has one, else the pictures of the source tree).

#include <QApplication>
#include <QDir>

#include "lumetta/skin/gallery/SkinGallery.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (folder.isEmpty() && !QDir(QStringLiteral("Images")).exists()) {
        folder = QStringLiteral(LUMETTA_DATA_DIR);
    }
    if (!folder.isEmpty() && !QDir::setCurrent(folder)) {
        return 1;
    }
    skin::CSkinGallery gallery;
    gallery.show();
    return app.exec();
}
