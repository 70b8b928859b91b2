#include "lumetta/capture/FrameGrabber.h"

#include <QSaveFile>
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>
#include <thread>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "lumetta/capture/CaptureLog.h"
#include "lumetta/imaging/DoublePicture.h"

using namespace dshow;

namespace {

constexpr int kPhotoQuality = 100;

// A photo is doubled on a second thread only where that saves a noticeable
// wait and the preview can spare the core. A 1920 x 1080 frame takes about
// 22 ms of one core, and two threads share it evenly; a 640 x 480 frame takes
// 3 ms, and handing half of it to a helper took longer than it saved. With
// two cores the preview's streaming and window threads keep the other one
// busy, and a second doubling thread saved nothing there.
int PhotoDoublerThreads(int width, int height) {
    constexpr long long kSplitPixels = 1920LL * 1080;
    return static_cast<long long>(width) * height >= kSplitPixels &&
                   std::thread::hardware_concurrency() > 2
               ? 2
               : 1;
}

// libjpeg's own error handler ends the process, which would cut a running
// recording short; ours leaves the encoder by longjmp instead.
struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is ours
    std::jmp_buf escape;
};

[[noreturn]] void LeaveEncoder(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

// Hands the compressed stream to the file piece by piece, so that a write
// error (a full disk) stops the encoder where it happens.
struct FileDestination {
    jpeg_destination_mgr manager;  // first, as above
    QIODevice* file;
    JOCTET buffer[64 * 1024];
};

void StartDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<FileDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = sizeof(destination->buffer);
}

void WriteDestination(j_compress_ptr info, size_t bytes) {
    auto* destination = reinterpret_cast<FileDestination*>(info->dest);
    if (destination->file->write(reinterpret_cast<const char*>(destination->buffer),
                                 static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

boolean FlushDestination(j_compress_ptr info) {
    WriteDestination(info, sizeof(reinterpret_cast<FileDestination*>(info->dest)->buffer));
    StartDestination(info);
    return TRUE;
}

void FinishDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<FileDestination*>(info->dest);
    WriteDestination(info, sizeof(destination->buffer) - destination->manager.free_in_buffer);
}

// Nothing here may need destroying when an error jumps back to the start.
bool Compress(FileDestination& destination, int width, int height, int stride,
              const unsigned char* pixels, int quality) {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = LeaveEncoder;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.manager.init_destination = StartDestination;
    destination.manager.empty_output_buffer = FlushDestination;
    destination.manager.term_destination = FinishDestination;
    info.dest = &destination.manager;
    // Sizes libjpeg cannot take (none, negative, too large) it refuses itself.
    info.image_width = static_cast<JDIMENSION>(std::max(width, 0));
    info.image_height = static_cast<JDIMENSION>(std::max(height, 0));
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);  // baseline tables
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels) +
                       static_cast<size_t>(info.next_scanline) * static_cast<size_t>(stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

HRESULT FrameGrabber::Attach(const FilterRef& grabberFilter) {
    std::shared_ptr<ISampleGrabber> sampleGrabber;
    const HRESULT hr = QueryInterface(grabberFilter, sampleGrabber);
    std::lock_guard<std::mutex> guard(m_lock);
    filter = grabberFilter;
    grabber = std::move(sampleGrabber);
    return hr;
}

void FrameGrabber::Detach() {
    // Released after the lock: the last reference may take the filter down.
    FilterRef oldFilter;
    std::shared_ptr<ISampleGrabber> oldGrabber;
    std::lock_guard<std::mutex> guard(m_lock);
    oldFilter.swap(filter);
    oldGrabber.swap(grabber);
    width = 0;
    height = 0;
    bytesPerPixel = 0;
}

HRESULT FrameGrabber::SetGrabberMediaType() {
    AM_MEDIA_TYPE type;
    type.majortype = MajorType::Video;
    type.subtype = SubType::RGB24;
    HRESULT hr = grabber->SetMediaType(type);
    if (FAILED(hr)) {
        return hr;
    }
    grabber->SetOneShot(false);
    return grabber->SetBufferSamples(true);
}

HRESULT FrameGrabber::ReadGrabberFormat() {
    AM_MEDIA_TYPE type;
    const HRESULT hr = grabber->GetConnectedMediaType(type);
    if (FAILED(hr)) {
        return hr;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    width = type.video.bmiHeader.biWidth;
    height = type.video.bmiHeader.biHeight;
    bytesPerPixel = type.video.bmiHeader.biBitCount / 8;
    FreeMediaType(type);
    return hr;
}

unsigned char* FrameGrabber::GetFrameBuffer() {
    std::lock_guard<std::mutex> guard(m_lock);
    return GetFrameBufferLocked();
}

unsigned char* FrameGrabber::GetFrameBufferLocked() {
    if (!grabber) {
        return nullptr;
    }
    LONG size = 0;
    if (FAILED(grabber->GetCurrentBuffer(&size, nullptr))) {
        return nullptr;
    }
    if (size != bufferSize) {
        buffer.assign(static_cast<size_t>(size), 0);
        bufferSize = size;
    }
    if (FAILED(grabber->GetCurrentBuffer(&size, buffer.data()))) {
        return nullptr;
    }
    // The grabber delivers bottom-up rows; photos want them top-down.
    const int stride = static_cast<int>(DibStride(width, 8 * bytesPerPixel));
    if (height >= 2 && static_cast<long long>(stride) * height <= bufferSize) {
        for (int row = 0; row < height / 2; ++row) {
            std::swap_ranges(buffer.begin() + static_cast<long>(row) * stride,
                             buffer.begin() + static_cast<long>(row + 1) * stride,
                             buffer.begin() + static_cast<long>(height - 1 - row) * stride);
        }
    }
    return buffer.data();
}

int FrameGrabber::FindJpegEncoder() {
    // libjpeg-turbo is linked in, so the one encoder is always there.
    std::lock_guard<std::mutex> guard(m_lock);
    encoderId = QStringLiteral("image/jpeg");
    return 0;
}

bool FrameGrabber::SaveFrameAsJpeg(const QString& path) {
    FindJpegEncoder();
    int w = 0;
    int h = 0;
    int outputStride = 0;
    long long outputSize = 0;
    std::unique_ptr<unsigned char[]> output;
    {
        // Held until the frame is doubled: a rebuild of the preview waits for
        // the frame it would otherwise take away.
        std::lock_guard<std::mutex> guard(m_lock);
        w = width;
        h = height;
        const unsigned char* source = w > 0 && h > 0 ? GetFrameBufferLocked() : nullptr;
        const int sourceStride = static_cast<int>(DibStride(w));
        // A frame smaller than the connected format (the stream changed size)
        // must not be read past its end.
        if (source == nullptr || static_cast<long long>(sourceStride) * h > bufferSize) {
            CAPTURE_LOG("SaveFrameAsJpeg", "No current frame to save");
            return false;
        }
        outputStride = static_cast<int>(DibStride(2 * w));
        outputSize = static_cast<long long>(outputStride) * 2 * h;
        output.reset(new (std::nothrow) unsigned char[outputSize]);
        if (!output || !DoublePictureInBands(w, h, sourceStride, h * sourceStride, source, 2 * w,
                                             2 * h, outputStride, static_cast<int>(outputSize),
                                             output.get(), PhotoDoublerThreads(w, h))) {
            CAPTURE_LOG("SaveFrameAsJpeg", "Couldn't double the frame");
            return false;
        }
    }
    if (!WriteJpegFile(path, 2 * w, 2 * h, outputStride, output.get(), kPhotoQuality)) {
        CAPTURE_LOG("SaveFrameAsJpeg", "Couldn't write the JPEG file");
        return false;
    }
    return true;
}

bool WriteJpegFile(const QString& path, int width, int height, int stride,
                   const unsigned char* pixels, int quality) {
    if (pixels == nullptr) {
        return false;
    }
    // Unbuffered, so that a write error reaches the encoder at once.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    auto destination = std::make_unique<FileDestination>();
    destination->file = &file;
    if (!Compress(*destination, width, height, stride, pixels, quality)) {
        file.cancelWriting();  // the temporary file goes with the QSaveFile
        return false;
    }
    return file.commit();
}
