// What the skin's "render once, copy on paint" buys: painting a skinned
// button against rebuilding its state pictures; and decoding GIF frames with
// giflib (our decoder) against Qt's own GIF reader.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <vector>

#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/GifFrames.h"

namespace {

// Builds a 400 x 200 picture filled with one dark colour, the same size as the parent widget. Both
// button benchmarks hand it to SetTextAndBackground.
QImage Background() {
    QImage background(400, 200, QImage::Format_ARGB32_Premultiplied);
    background.fill(QColor(30, 34, 40));
    return background;
}

// Sets up the button once, outside the timed loop, so each iteration times only render() with the
// state pictures already built. The button is a child of parent, so Qt deletes it when parent goes
// out of scope.
void BM_ButtonPaint(benchmark::State& state) {
    QWidget parent;
    parent.resize(400, 200);
    auto* button = new skin::CMyImageButton(&parent);
    button->setGeometry(10, 10, 185, 29);
    button->SetIconFile(QStringLiteral(LUMETTA_DATA_DIR "/Images/Icon_Settings.png"));
    button->SetTextAndBackground(QStringLiteral("Settings"), Background());
    // Sized to the button (185 x 29), so render() writes the whole widget and nothing more.
    QImage target(button->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        button->render(&target);
        // Makes the rendered bytes observable so the compiler cannot drop the render as unused.
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ButtonPaint);

// Times SetTextAndBackground itself, once per iteration. The background is built once before the
// loop, so its fill is not part of the figure.
void BM_ButtonRenderPictures(benchmark::State& state) {
    QWidget parent;
    parent.resize(400, 200);
    auto* button = new skin::CMyImageButton(&parent);
    button->setGeometry(10, 10, 185, 29);
    button->SetIconFile(QStringLiteral(LUMETTA_DATA_DIR "/Images/Icon_Settings.png"));
    const QImage background = Background();
    for (auto _ : state) {
        button->SetTextAndBackground(QStringLiteral("Settings"), background);
        benchmark::DoNotOptimize(button->CurrentPicture().constBits());
    }
}
BENCHMARK(BM_ButtonRenderPictures);

// giflib's output callback. UserData is the QByteArray passed to EGifOpen. Returning length tells
// giflib that every byte was taken.
int WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// A 200 x 200 animation of 10 frames of stripes, written with giflib.
QByteArray StripesGif() {
    QByteArray bytes;
    int error = 0;
    // Passing &bytes as user data makes every write from giflib land in bytes through WriteBytes.
    GifFileType* gif = EGifOpen(&bytes, WriteBytes, &error);
    // true asks giflib for the GIF89 format, which the graphics control extensions written below
    // need.
    EGifSetGifVersion(gif, true);
    // A 16-colour palette in which red rises by 16 while green falls by 16 and blue stays at 128.
    // For example, i = 3 gives (48, 207, 128).
    GifColorType colours[16];
    for (int i = 0; i < 16; ++i) {
        colours[i] = {static_cast<GifByteType>(i * 16), static_cast<GifByteType>(255 - i * 16),
                      128};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    // A 200 x 200 screen with a colour resolution of 4 bits (16 colours), background index 0 and
    // the global palette.
    EGifPutScreenDesc(gif, 200, 200, 4, 0, map);
    std::vector<GifPixelType> row(200);
    for (int frame = 0; frame < 10; ++frame) {
        // A delay of 5 hundredths of a second and no transparent colour.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 5, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE,
                         static_cast<int>(EGifGCBToExtension(&control, extension)), extension);
        // Each frame covers the whole screen at (0, 0), is not interlaced and has no local
        // palette, so it uses the global one.
        EGifPutImageDesc(gif, 0, 0, 200, 200, false, nullptr);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Diagonal stripes 8 pixels wide that shift by one colour each frame, always in
                // 0..15. For example, x = 10, y = 7, frame = 2 gives (17 / 8 + 2) % 16 = 4.
                row[static_cast<size_t>(x)] = static_cast<GifPixelType>(((x + y) / 8 + frame) % 16);
            }
            EGifPutLine(gif, row.data(), 200);
        }
    }
    // Closing writes the rest of the file into bytes. The palette is freed only after that.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// Reads the indicator animation from the data folder. If the file cannot be opened it returns an
// empty array, and that empty array is what both decoders then get.
QByteArray IndicatorGif() {
    QFile file(QStringLiteral(LUMETTA_DATA_DIR "/Images/Recording.gif"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The caller builds data before this runs, so only DecodeGif falls inside the timed loop.
void DecodeWithGiflib(benchmark::State& state, const QByteArray& data) {
    for (auto _ : state) {
        const skin::GifAnimation animation = skin::DecodeGif(data);
        benchmark::DoNotOptimize(animation.frames.size());
    }
}

// The buffer and reader are made fresh each iteration because reading consumes the device. Frames
// are counted until read() returns a null image, which happens at the end of the data or on an
// error.
void DecodeWithQt(benchmark::State& state, const QByteArray& data) {
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        int frames = 0;
        while (!reader.read().isNull()) {
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
    }
}

// Each benchmark builds its input outside the timed loop. The stripes come from memory, while the
// indicator comes from the data folder.
void BM_GifIndicator_giflib(benchmark::State& state) {
    DecodeWithGiflib(state, IndicatorGif());
}
void BM_GifIndicator_QtReader(benchmark::State& state) {
    DecodeWithQt(state, IndicatorGif());
}
void BM_GifStripes_giflib(benchmark::State& state) {
    DecodeWithGiflib(state, StripesGif());
}
void BM_GifStripes_QtReader(benchmark::State& state) {
    DecodeWithQt(state, StripesGif());
}
BENCHMARK(BM_GifIndicator_giflib);
BENCHMARK(BM_GifIndicator_QtReader);
BENCHMARK(BM_GifStripes_giflib);
BENCHMARK(BM_GifStripes_QtReader);

}  // namespace

int main(int argc, char** argv) {
    // The QApplication must exist before the button benchmarks create widgets. It is made first so
    // that it takes its own options out of argc and argv before the benchmark library parses what
    // remains.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
