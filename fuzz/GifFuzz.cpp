// GIF frames from any bytes: never more frames or decoded pixels than one
// animation may have, and every frame a picture of the size it says.

#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "lumetta/skin/GifFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const skin::GifAnimation animation = skin::DecodeGif(bytes);
    FUZZ_CHECK(animation.frames.size() <= skin::kMaxGifFrames);
    long long decodedBytes = 0;
    for (const skin::GifFrame& frame : animation.frames) {
        FUZZ_CHECK(!frame.image.isNull());
        FUZZ_CHECK(frame.image.format() == QImage::Format_ARGB32);
        FUZZ_CHECK(frame.position.x() >= 0 && frame.position.y() >= 0);
        decodedBytes += frame.image.sizeInBytes();
    }
    FUZZ_CHECK(decodedBytes <= 4 * skin::kMaxGifPixels);
    if (!animation.frames.isEmpty()) {
        FUZZ_CHECK(!animation.screen.isEmpty());
    }
    return 0;
}
