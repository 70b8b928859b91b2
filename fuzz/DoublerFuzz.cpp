// The doubler on any picture: in buffers of exactly the size given, it
// matches the tests' reference byte for byte, leaves the row padding alone,
// and gives the same bytes on several threads as on one.

#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzCheck.h"
#include "lumetta/imaging/DoublePicture.h"
#include "lumetta/imaging/ReferenceDoubler.h"

namespace {

constexpr uint8_t kCanary = 0xA5;

int PaddedStride(int width) {
    return (3 * width + 3) & ~3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    // Small pictures keep the reference quick; the edges are where faults hide.
    const int width = 1 + data[0] % 32;
    const int height = 1 + data[1] % 32;
    const int threads = 2 + data[2] % 3;
    data += 3;
    size -= 3;

    reference::Picture source;
    source.width = width;
    source.height = height;
    source.stride = PaddedStride(width);
    source.bytes.resize(static_cast<size_t>(source.stride) * height);
    for (size_t i = 0; i < source.bytes.size(); ++i) {
        source.bytes[i] = size == 0 ? 0 : data[i % size];  // padding too: it must be ignored
    }
    const int sourceSize = static_cast<int>(source.bytes.size());
    auto exactSource = std::make_unique<uint8_t[]>(source.bytes.size());
    std::memcpy(exactSource.get(), source.bytes.data(), source.bytes.size());

    const int outWidth = 2 * width, outHeight = 2 * height, outStride = PaddedStride(outWidth);
    const size_t outSize = static_cast<size_t>(outStride) * outHeight;
    auto one = std::make_unique<uint8_t[]>(outSize);
    auto several = std::make_unique<uint8_t[]>(outSize);
    std::memset(one.get(), kCanary, outSize);
    std::memset(several.get(), kCanary, outSize);

    FUZZ_CHECK(DoublePicture(width, height, source.stride, sourceSize, exactSource.get(), outWidth,
                             outHeight, outStride, static_cast<int>(outSize), one.get()));
    FUZZ_CHECK(DoublePictureInBands(width, height, source.stride, sourceSize, exactSource.get(),
                                    outWidth, outHeight, outStride, static_cast<int>(outSize),
                                    several.get(), threads));
    FUZZ_CHECK(std::memcmp(one.get(), several.get(), outSize) == 0);

    const reference::Picture want = reference::Double(source);
    for (int y = 0; y < outHeight; ++y) {
        const uint8_t* row = one.get() + static_cast<size_t>(y) * outStride;
        FUZZ_CHECK(std::memcmp(row, &want.bytes[static_cast<size_t>(y) * want.stride],
                               static_cast<size_t>(3 * outWidth)) == 0);
        for (int x = 3 * outWidth; x < outStride; ++x) {
            FUZZ_CHECK(row[x] == kCanary);
        }
    }
    return 0;
}
