#include "lumetta/capture/FrameGrabber.h"

#include <QSaveFile>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>

#include <jpeglib.h>

#include "lumetta/imaging/DoublePicture.h"

using namespace dshow;

namespace {

constexpr int kPhotoQuality = 100;

// Rows of a 24-bit picture padded to whole 4-byte words.
int PaddedStride(int width, int bytesPerPixel) {
    return (width * bytesPerPixel + 3) & ~3;
}

}  // namespace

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
    width = type.video.bmiHeader.biWidth;
    height = type.video.bmiHeader.biHeight;
    bytesPerPixel = type.video.bmiHeader.biBitCount / 8;
    FreeMediaType(type);
    return hr;
}

unsigned char* FrameGrabber::GetFrameBuffer() {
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
    const int stride = PaddedStride(width, bytesPerPixel);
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
    encoderId = QStringLiteral("image/jpeg");
    return 0;
}

bool FrameGrabber::SaveFrameAsJpeg(const QString& path) {
    FindJpegEncoder();
    const int w = width;
    const int h = height;
    if (w <= 0 || h <= 0) {
        return false;
    }
    const int outputStride = PaddedStride(2 * w, 3);
    const long long outputSize = static_cast<long long>(outputStride) * 2 * h;
    std::unique_ptr<unsigned char[]> output(new (std::nothrow) unsigned char[outputSize]);
    if (!output) {
        return false;
    }
    const unsigned char* source = GetFrameBuffer();
    const int sourceStride = PaddedStride(w, 3);
    // A frame smaller than the connected format (the stream changed size)
    // must not be read past its end.
    if (source == nullptr || static_cast<long long>(sourceStride) * h > bufferSize) {
        return false;
    }
    if (!DoublePicture(w, h, sourceStride, h * sourceStride, source, 2 * w, 2 * h, outputStride,
                       static_cast<int>(outputSize), output.get())) {
        return false;
    }
    return WriteJpegFile(path, 2 * w, 2 * h, outputStride, output.get(), kPhotoQuality);
}

bool WriteJpegFile(const QString& path, int width, int height, int stride,
                   const unsigned char* pixels, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // libjpeg's default error handler exits the process; only its memory
    // and argument errors can occur here, with sizes checked above, so the
    // default stays but the picture is checked before compressing.
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        return false;
    }
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &encoded, &encodedSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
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

    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.write(reinterpret_cast<const char*>(encoded), static_cast<qint64>(encodedSize)) ==
            static_cast<qint64>(encodedSize) &&
        file.commit();
    free(encoded);
    return written;
}
