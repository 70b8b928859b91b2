#pragma once
// A large file of noise for the upload benchmarks: nothing compresses it, and
// it starts as a JPEG does, so a service that looks at an upload's first
// bytes takes it as a photo.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bench {

// Writes `mebibytes` MiB to path and syncs it, so that the disk is not still
// busy with the file while the first measurement runs.
inline void MakeNoiseFile(const std::filesystem::path& path, long mebibytes) {
    {
        std::ofstream out(path, std::ios::binary);
        std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (long i = 0; i < mebibytes; ++i) {
            for (auto& word : block) {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                word = x;
            }
            if (i == 0) {
                auto* bytes = reinterpret_cast<unsigned char*>(block.data());
                bytes[0] = 0xFF;
                bytes[1] = 0xD8;
                bytes[2] = 0xFF;
            }
            out.write(reinterpret_cast<const char*>(block.data()), block.size() * sizeof block[0]);
        }
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

}  // namespace bench
