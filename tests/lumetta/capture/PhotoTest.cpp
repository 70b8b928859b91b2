#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include <jpeglib.h>

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "CaptureFixture.h"

using namespace dshow;
using testing_support::Camera;
using testing_support::Microphone;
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

TEST_F(PhotoTest, NoCurrentFrameNoPhoto) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    struct Case {
        const char* label;
        std::function<void(TestCapture&, const QString&)> leaveTheLivePicture;
    };
    // Frames were seen before in each case; the last of them is no photo of now.
    const Case cases[] = {
        {"preview stopped", [](TestCapture& c, const QString&) { c.StopVideoPreview(); }},
        {"recording",
         [](TestCapture& c, const QString& folder) {
             QString file = folder + QStringLiteral("/clip.avi");
             ASSERT_TRUE(c.StartCapture(file, QStringLiteral("Mic"), 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_logStart = QFile(LogPath()).size();
        ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
        ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 2; }));
        c.leaveTheLivePicture(capture, folder.path());
        const QString path = folder.filePath(QStringLiteral("stale.jpg"));
        EXPECT_FALSE(capture.SaveFrameAsJpeg(path));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(Logged("SaveFrameAsJpeg", "No current frame to save"));
        capture.StopVideoPreview();
        capture.ReleaseInterfaces();
    }
}

// Lets files grow only to a few bytes while it lives, so that writing fails
// with EFBIG (and no signal) as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(PhotoTest, EncoderErrorsFailThePhotoAndLeaveNoFile) {
    // Noise compresses badly: its JPEG stream is far larger than the limit below.
    const int stride = (70000 * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * 2);
    unsigned state = 12345;
    for (unsigned char& byte : pixels) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    struct Case {
        const char* label;
        int width;
        int height;
        rlim_t fileLimit;  // 0: none
    };
    // Each of these ended the whole process in libjpeg's default handler.
    const Case cases[] = {
        {"write error in the middle of the stream", 20000, 2, 4096},
        {"wider than JPEG allows", 70000, 2, 0},
        {"no rows", 320, 0, 0},
    };
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bool written = true;
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileLimit > 0) {
                limit.emplace(c.fileLimit);
            }
            written = WriteJpegFile(path, c.width, c.height, stride, pixels.data(), 100);
        }
        EXPECT_FALSE(written);
        // Neither the photo nor the temporary file it was written through.
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // The encoder works again afterwards.
    EXPECT_TRUE(WriteJpegFile(path, 320, 2, stride, pixels.data(), 100));
    EXPECT_EQ(DecodeJpeg(path).width, 320);
}

TEST_F(PhotoTest, PhotosSavedWhileThePreviewIsRebuilt) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}, {320, 240}}));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 1; }));

    // A burst worker saves photos one after the other while the window takes
    // the preview down and builds it again, sometimes at another size. With
    // no frame to save it tries again when the window next looks, which it
    // does while it waits for the worker's next photo.
    std::mutex lock;
    std::condition_variable lookAgain;
    int looks = 0;
    bool stop = false;
    std::atomic<int> saved{0};
    auto look = [&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            ++looks;
        }
        lookAgain.notify_one();
    };
    std::thread burst([&] {
        for (int n = 0;; ++n) {
            const QString path = folder.filePath(QStringLiteral("burst_%1.jpg").arg(n % 4));
            const bool done = capture.SaveFrameAsJpeg(path);
            saved += done ? 1 : 0;
            std::unique_lock<std::mutex> guard(lock);
            const int seen = looks;
            lookAgain.wait(guard, [&] { return stop || done || looks != seen; });
            if (stop) {
                return;
            }
        }
    });
    auto stopBurst = [&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stop) {
                return;
            }
            stop = true;
        }
        lookAgain.notify_one();
        burst.join();
    };
    const auto stopOnFailure = qScopeGuard(stopBurst);
    constexpr int kRebuilds = 20;
    for (int i = 0; i < kRebuilds; ++i) {
        // A photo of each graph, so that the next rebuild meets a save.
        const int before = saved;
        ASSERT_TRUE(WaitFor([&] {
            look();
            return saved > before;
        }));
        if (i % 5 == 4) {
            const bool large = (i / 5) % 2 == 0;
            capture.StopVideoPreview();
            ASSERT_TRUE(capture.Initialize(&owner, QStringLiteral("Cam"), &owner, large ? 240 : 120,
                                           large ? 320 : 160));
        } else {
            capture.DismantleGraph();
        }
        ASSERT_TRUE(capture.StartVideoPreview());
    }
    stopBurst();
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();

    // Whatever was saved is a whole photo of one of the two sizes.
    int photos = 0;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
        const Decoded photo = DecodeJpeg(folder.filePath(name));
        ASSERT_TRUE(photo.ok) << name.toStdString();
        EXPECT_TRUE((photo.width == 320 && photo.height == 240) ||
                    (photo.width == 640 && photo.height == 480));
        ++photos;
    }
    EXPECT_GE(photos, 1);
}

}  // namespace
