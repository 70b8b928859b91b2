// How long the user waits for the review after a capture: from the photo on
// disk to the review window painted with it (goal under 150 ms), and from a
// burst of nine on disk to its grid laid out and painted (goal under 250 ms).
// Both start with the stores loaded, as the capture window has them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/store/XmlStore.h"

namespace {

// A camera picture of 640 x 480 with detail, saved as the capture saves it.
QString WritePhoto(const QString& path, int seed) {
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            row[x] = qRgb((x + seed * 31) & 255, (y * 3 + x) & 255, (x ^ y) & 255);
        }
    }
    picture.save(path, "JPG", 100);
    return path;
}

struct Setting {
    Setting() {
        QDir::setCurrent(dir.path());
        QFile::link(QStringLiteral(LUMETTA_DATA_DIR "/Images"), dir.filePath("Images"));
        strings.Load(QStringLiteral(LUMETTA_DATA_DIR "/LumettaStrings.xml"));
        settings.Load(QStringLiteral(LUMETTA_DATA_DIR "/LumettaSettings.xml"));
    }
    QTemporaryDir dir;
    CXmlStore strings;
    CXmlStore settings;
};

void ShowReview(benchmark::State& state, int mode, int pictures) {
    Setting setting;
    QStringList files;
    for (int i = 0; i < pictures; ++i) {
        files << WritePhoto(setting.dir.filePath(QStringLiteral("photo%1.jpg").arg(i)), i);
    }
    for (auto _ : state) {
        QStringList list = files;
        CPostCaptureDlg window(mode, list, setting.strings, setting.settings, QImage(), nullptr);
        // A 640 x 480 preview area, in units of 25 pixels.
        window.m_widthUnit = 640 / 25;
        window.m_heightUnit = 480 / 25;
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(window.Bitmap().constBits());
    }
}

void BM_PhotoToPaintedReview(benchmark::State& state) {
    ShowReview(state, CAPTURE_PHOTO, 1);
}
void BM_BurstOfNineToPaintedGrid(benchmark::State& state) {
    ShowReview(state, CAPTURE_BURST, 9);
}
BENCHMARK(BM_PhotoToPaintedReview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BurstOfNineToPaintedGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
