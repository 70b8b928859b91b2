#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <QDir>
#include <QTemporaryDir>

#include "CaptureFixture.h"

using namespace dshow;
using testing_support::Camera;
using testing_support::WaitFor;

namespace {

struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    bool progressive = true;
    std::vector<unsigned char> rgb;
};

// Reads a JPEG file back with libjpeg.
Decoded DecodeJpeg(const QString& path) {
    Decoded result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        jpeg_start_decompress(&info);
        result.width = static_cast<int>(info.output_width);
        result.height = static_cast<int>(info.output_height);
        result.progressive = info.progressive_mode;
        result.rgb.resize(static_cast<size_t>(result.width) * result.height * 3);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row =
                &result.rgb[static_cast<size_t>(info.output_scanline) * result.width * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        result.ok = true;
    }
    jpeg_destroy_decompress(&info);
    return result;
}

class PhotoTest : public CaptureTest {
protected:
    QTemporaryDir folder;
};

TEST_F(PhotoTest, FramesSaveAtTwiceTheirSizeAndUpright) {
    struct Case {
        int width;
        int height;
    };
    // 640 x 480 as most cameras; 161 needs row padding; odd and one-row heights.
    const Case cases[] = {{640, 480}, {161, 121}, {162, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
        const QString path =
            QStringLiteral("%1/%2x%3.jpg").arg(folder.path()).arg(c.width).arg(c.height);
        dshow::ResetVirtualDevices();
        AddVirtualDevice(Camera("Cam", "a", {{c.width, c.height}}, true, false));
        ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), c.width, c.height));
        ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 2; }));
        ASSERT_TRUE(capture.SaveFrameAsJpeg(path));
        EXPECT_EQ(capture.Grabber().bufferSize, ((c.width * 3 + 3) & ~3) * c.height);
        capture.StopVideoPreview();
        capture.ReleaseInterfaces();

        const Decoded photo = DecodeJpeg(path);
        ASSERT_TRUE(photo.ok);
        EXPECT_EQ(photo.width, 2 * c.width);
        EXPECT_EQ(photo.height, 2 * c.height);
        EXPECT_FALSE(photo.progressive);
        if (c.height > 100) {
            // The still colour bars: light grey at the top left, dark below.
            EXPECT_GT(photo.rgb[0], 150);
            EXPECT_NEAR(photo.rgb[0], photo.rgb[2], 12);
            const size_t bottomLeft = static_cast<size_t>(photo.height - 1) * photo.width * 3;
            EXPECT_LT(photo.rgb[bottomLeft] + photo.rgb[bottomLeft + 1] + photo.rgb[bottomLeft + 2],
                      3 * 150);
        }
        EXPECT_EQ(QDir(folder.path())
                      .entryList(QDir::Files | QDir::Hidden)
                      .filter(QStringLiteral(".jpg"))
                      .size(),
                  static_cast<int>(&c - cases) + 1);  // no temporary file left beside the photos
    }
}

TEST_F(PhotoTest, NoFrameNoFile) {
    const QString path = folder.filePath(QStringLiteral("none.jpg"));
    EXPECT_FALSE(capture.SaveFrameAsJpeg(path));  // no preview ever ran
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(capture.Grabber().FindJpegEncoder(), 0);
}

TEST_F(PhotoTest, UnwritableFolderIsAFailure) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 1; }));
    EXPECT_FALSE(capture.SaveFrameAsJpeg(folder.filePath(QStringLiteral("missing/photo.jpg"))));
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();
}

}  // namespace
