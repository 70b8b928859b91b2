/*
 * Tests the engine's playback graph: opening a recording, playing, pausing, rewinding, closing,
 * and quietly failing on files it cannot play. It also tests BitmapFileBytes, which puts a 14-byte
 * bitmap file header in front of a DIB. The fixture makes a temporary folder the working
 * directory, because opening a clip writes "result.png" there. Its TearDown closes playback before
 * restoring the previous directory. The DIB cases are built byte by byte with Dib and read back
 * with Field.
 */
#include <gst/gst.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <limits>

#include "CaptureFixture.h"
#include "lumetta/capture/BitmapFile.h"
#include "platform/dshow/widgets/VideoWindow.h"

using namespace dshow;
using testing_support::WaitFor;

namespace {

class PlaybackTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        // The folder must exist before it becomes the working directory, or "result.png" would
        // land in the previous one.
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());  // "result.png" lands here
    }
    void TearDown() override {
        // Playback is closed before the directory changes back, so a graph still open cannot write
        // into the folder after it is left.
        capture.ClosePlayback();
        QDir::setCurrent(previous);
        CaptureTest::TearDown();
    }

    // Returns null when no graph is open, when it has no filter named "Video Renderer", or when
    // that filter is of another type.
    VideoRenderer* PlayRenderer() const {
        FilterRef filter;
        if (!capture.PlayGraph() || FAILED(capture.PlayGraph()->FindFilterByName(
                                        QStringLiteral("Video Renderer"), filter))) {
            return nullptr;
        }
        return dynamic_cast<VideoRenderer*>(filter.get());
    }

    double Position() const {
        double seconds = -1;
        // The return code is ignored. The -1 start value only matters if nothing is written back.
        capture.PlayPosition()->get_CurrentPosition(seconds);
        return seconds;
    }

    void PlayPauseRewind(const QString& clip);

    QTemporaryDir folder;
    QString previous;
};

TEST_F(PlaybackTest, PlaysPausesAndRewindsARecording) {
    for (const char* name : {"clip.avi", "clip.wmv"}) {
        SCOPED_TRACE(name);
        // The format code given to RecordClip follows the extension: 2 for ".wmv", 0 for ".avi".
        const int code = QByteArray(name).endsWith(".wmv") ? 2 : 0;
        PlayPauseRewind(RecordClip(folder.filePath(QString::fromUtf8(name)), code, 2.0));
    }
}

// Opening must leave the graph stopped and the video window filling the owner. Running moves the
// position and paints frames, and pausing holds a later picture. Rewinding stops the graph at 0
// and shows the first picture again, and running again reaches the end.
void PlaybackTest::PlayPauseRewind(const QString& clip) {
    ASSERT_FALSE(clip.isEmpty());
    capture.OpenPlayback(clip, &owner);
    ASSERT_NE(capture.PlayControl(), nullptr);
    ASSERT_NE(capture.PlaySeeking(), nullptr);
    VideoRenderer* renderer = PlayRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(capture.PlayControl()->GetState(), State_Stopped);
    EXPECT_EQ(renderer->WindowStyle(), WS_CHILD | WS_CLIPCHILDREN);
    ASSERT_NE(VideoWindowOf(*renderer), nullptr);
    EXPECT_EQ(VideoWindowOf(*renderer)->parentWidget(), &owner);
    EXPECT_EQ(VideoWindowOf(*renderer)->geometry(), owner.rect());

    // Opening saved the first picture, as a 32-bit bitmap of the clip's size.
    QFile result(QStringLiteral("result.png"));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray bytes = result.readAll();
    // The file holds a 14-byte file header plus a 40-byte info header (54 bytes), then 160 * 120 *
    // 4 = 76800 pixel bytes with no colour table.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(bytes.size(), 54 + 160 * 120 * 4);
    const QImage first = QImage::fromData(bytes, "BMP");
    EXPECT_EQ(first.size(), QSize(160, 120));

    double duration = 0;
    EXPECT_EQ(capture.PlayPosition()->get_Duration(duration), S_OK);
    EXPECT_NEAR(duration, 2.0, 0.3);
    REFERENCE_TIME seekingDuration = 0;
    EXPECT_EQ(capture.PlaySeeking()->GetDuration(seekingDuration), S_OK);
    // The seeking duration is in 100-nanosecond units, so dividing by 1e7 gives seconds to compare
    // with the position interface.
    EXPECT_NEAR(seekingDuration / 1e7, duration, 1e-6);
    EXPECT_EQ(Position(), 0.0);

    ASSERT_TRUE(SUCCEEDED(capture.PlayControl()->Run()));
    ASSERT_TRUE(WaitFor([&] { return Position() >= 0.5; }));
    ASSERT_TRUE(WaitFor([&] { return VideoWindowOf(*renderer)->FramesPainted() >= 2; }));
    ASSERT_TRUE(SUCCEEDED(capture.PlayControl()->Pause()));
    EXPECT_EQ(capture.PlayControl()->GetState(), State_Paused);
    const QImage later = renderer->CurrentImage();
    // After at least half a second of play, the paused picture must differ from the first one
    // saved at opening.
    EXPECT_NE(later, first.convertToFormat(later.format()));

    // Rewinding tears down the pipeline, puts the position at 0 and shows the opening picture
    // again.
    capture.RewindPlayback();
    EXPECT_EQ(capture.PlayControl()->GetState(), State_Stopped);
    EXPECT_EQ(capture.PlayGraph()->Pipeline(), nullptr);
    EXPECT_EQ(Position(), 0.0);
    const QImage rewound = renderer->CurrentImage();
    EXPECT_EQ(rewound, first.convertToFormat(rewound.format()));

    // Running again starts from the beginning and plays to the end.
    ASSERT_TRUE(SUCCEEDED(capture.PlayControl()->Run()));
    ASSERT_TRUE(WaitFor([&] { return Position() >= duration * 0.9; }));
    capture.ClosePlayback();
    EXPECT_EQ(capture.PlayGraph(), nullptr);
    EXPECT_EQ(capture.PlayControl(), nullptr);
    // The video window's removal is waited for rather than checked at once.
    EXPECT_TRUE(WaitFor([&] { return owner.findChildren<VideoWindowWidget*>().isEmpty(); }));
}

// With nothing open, closing and rewinding leave no graph and write no "result.png".
TEST_F(PlaybackTest, ClosingWithNothingOpenDoesNothing) {
    capture.ClosePlayback();
    capture.RewindPlayback();
    EXPECT_EQ(capture.PlayGraph(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("result.png")));
}

// The inputs are a file of 4096 'x' bytes, a missing file and a folder. Each one still yields a
// control but no renderer. Run, Pause, rewind and saving the image then write nothing, and closing
// clears the graph.
TEST_F(PlaybackTest, UnplayableFilesFailQuietly) {
    QFile garbage(folder.filePath(QStringLiteral("garbage.avi")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    for (const QString& file :
         {garbage.fileName(), folder.filePath(QStringLiteral("none.wmv")), folder.path()}) {
        SCOPED_TRACE(file.toStdString());
        capture.OpenPlayback(file, &owner);
        ASSERT_NE(capture.PlayControl(), nullptr);
        EXPECT_EQ(PlayRenderer(), nullptr);
        capture.PlayControl()->Run();
        capture.PlayControl()->Pause();
        capture.RewindPlayback();
        capture.SaveCurrentImage();
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("result.png")));
        capture.ClosePlayback();
        EXPECT_EQ(capture.PlayGraph(), nullptr);
    }
}

// A DIB as a renderer hands it out: header, colour table, pixels.
QByteArray Dib(int width, int height, int bitCount, std::uint32_t colorsUsed, int tableEntries,
               std::uint32_t imageSize) {
    // The 40-byte info header is little-endian: size at 0, width at 4, height at 8, planes at 12,
    // bit count at 14, image size at 20 and colours used at 32. Compression at 16 stays 0. The
    // table entries are filled with 0x11 and the pixels with 0x22.
    QByteArray dib(40, '\0');
    // Writes the low byte first, as the header's little-endian fields need.
    auto put = [&dib](int offset, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            dib[offset + i] = static_cast<char>(value >> (8 * i));
        }
    };
    put(0, 40, 4);
    put(4, static_cast<std::uint32_t>(width), 4);
    put(8, static_cast<std::uint32_t>(height), 4);
    put(12, 1, 2);
    put(14, static_cast<std::uint32_t>(bitCount), 2);
    put(20, imageSize, 4);
    put(32, colorsUsed, 4);
    dib.append(QByteArray(tableEntries * 4, '\x11'));
    dib.append(QByteArray(static_cast<int>(imageSize), '\x22'));
    return dib;
}

// Reads a 4-byte little-endian field, starting from its highest byte.
std::uint32_t Field(const QByteArray& bytes, int offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// The pixel offset is 14 + 40 + 4 per table entry. With 8 bits and colours unset the full table
// counts: 14 + 40 + 1024 = 1078. With 8 image bytes that gives a file size of 1086 at offset 2,
// with 0 in the reserved field at 6.
TEST(BitmapFileTest, HeaderCountsTheColourTable) {
    struct Case {
        const char* label;
        int width, height, bitCount;
        std::uint32_t colorsUsed;
        int tableEntries;
        std::uint32_t imageSize;
    };
    const Case cases[] = {
        {"8-bit, colours unset: full table", 4, 2, 8, 0, 256, 8},
        {"8-bit, 16 colours used", 4, 2, 8, 16, 16, 8},
        {"1-bit, colours unset", 32, 1, 1, 0, 2, 4},
        {"24-bit: no table", 3, 2, 24, 0, 0, 24},
        {"32-bit: no table", 2, 2, 32, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray dib =
            Dib(c.width, c.height, c.bitCount, c.colorsUsed, c.tableEntries, c.imageSize);
        const QByteArray file =
            BitmapFileBytes(reinterpret_cast<const unsigned char*>(dib.constData()), dib.size());
        const std::uint32_t offset = 14 + 40 + 4 * c.tableEntries;
        ASSERT_EQ(file.size(), static_cast<qsizetype>(offset + c.imageSize));
        EXPECT_EQ(file.left(2), QByteArray("BM"));
        EXPECT_EQ(Field(file, 2), offset + c.imageSize);
        EXPECT_EQ(Field(file, 6), 0u);
        EXPECT_EQ(Field(file, 10), offset);
        EXPECT_EQ(file.mid(14), dib);
    }
}

// Every case must give an empty result instead of reading past the DIB.
TEST(BitmapFileTest, RefusesDibsShorterThanTheirHeaderSays) {
    const QByteArray full = Dib(4, 2, 8, 0, 256, 8);
    struct Case {
        const char* label;
        QByteArray dib;
    };
    const Case cases[] = {
        {"colour table missing", full.left(40 + 8)},
        {"pixels cut short", full.chopped(1)},
        {"header only in part", full.left(20)},
        // Rows of 2^33 bytes times 2^31 rows would wrap a 64-bit size to 0.
        {"size left out, both sides -2^31",
         Dib(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), 32,
             0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(
            BitmapFileBytes(reinterpret_cast<const unsigned char*>(c.dib.constData()), c.dib.size())
                .isEmpty());
    }
}

// With the image size set to 0, the pixel length is derived from the header. It is the padded row
// length times the absolute height, and bytes beyond it are ignored.
TEST(BitmapFileTest, ImageSizeLeftOutIsWholePaddedRows) {
    // Rows are padded to whole 4-byte words at every depth, pixels below a
    // byte included; a negative height only says that rows run top-down.
    struct Case {
        const char* label;
        int width, height, bitCount, tableEntries;
        int rowBytes;
    };
    const Case cases[] = {
        {"1-bit: 33 pixels need a fifth byte, padded to 8", 33, 2, 1, 2, 8},
        {"4-bit: 9 pixels need 5 bytes, padded to 8", 9, 2, 4, 16, 8},
        {"16-bit: 3 pixels, 6 bytes padded to 8", 3, 2, 16, 0, 8},
        {"24-bit: 3 pixels, 9 bytes padded to 12", 3, 2, 24, 0, 12},
        {"24-bit: 4 pixels fill 12 bytes exactly", 4, 2, 24, 0, 12},
        {"32-bit: never padded", 5, 2, 32, 0, 20},
        {"top-down rows", 3, -2, 24, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray dib = Dib(c.width, c.height, c.bitCount, 0, c.tableEntries, 0);
        const QByteArray pixels(c.rowBytes * std::abs(c.height), '\x33');
        // One byte more than the rows, which must not be copied.
        dib.append(pixels + '\x44');
        const QByteArray file =
            BitmapFileBytes(reinterpret_cast<const unsigned char*>(dib.constData()), dib.size());
        // The extra byte is not counted, so the file ends exactly with the rows.
        ASSERT_EQ(file.size(), 14 + 40 + 4 * c.tableEntries + pixels.size());
        EXPECT_TRUE(file.endsWith(pixels));
        // One byte fewer than the rows is refused.
        dib.chop(2);
        EXPECT_TRUE(
            BitmapFileBytes(reinterpret_cast<const unsigned char*>(dib.constData()), dib.size())
                .isEmpty());
    }
}

}  // namespace
