#include "tools/socialhub/BlockWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using socialhub::BlockWriter;

namespace {

std::string RandomBytes(size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

std::string FileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes bytes in pieces of an awkward size to a new file in folder and
// returns what the file then holds.
std::string WriteThrough(const std::filesystem::path& folder, const std::string& bytes) {
    std::string path = (folder / "upload-XXXXXX").string();
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    {
        BlockWriter writer(fd);
        constexpr size_t kPiece = 4093;
        for (size_t at = 0; at < bytes.size(); at += kPiece) {
            EXPECT_TRUE(writer.Append(bytes.data() + at, std::min(kPiece, bytes.size() - at)));
        }
        EXPECT_TRUE(writer.Finish());
    }
    ::close(fd);
    std::string content = FileContent(path);
    ::unlink(path.c_str());
    return content;
}

// Every length around the alignment of direct writes and the block size
// comes back byte for byte, on a disk's file system and on tmpfs.
TEST(BlockWriter, WritesEveryLengthExactly) {
    const std::filesystem::path folders[] = {std::filesystem::temp_directory_path(), "/dev/shm"};
    const size_t sizes[] = {0,
                            1,
                            4095,
                            4096,
                            4097,
                            BlockWriter::kBlock - 1,
                            BlockWriter::kBlock,
                            BlockWriter::kBlock + 1,
                            3 * BlockWriter::kBlock + 12345};
    for (const auto& folder : folders) {
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        for (const size_t size : sizes) {
            SCOPED_TRACE(folder.string() + ", " + std::to_string(size) + " bytes");
            const std::string bytes = RandomBytes(size);
            const std::string written = WriteThrough(folder, bytes);
            EXPECT_EQ(written.size(), bytes.size());
            EXPECT_TRUE(written == bytes);
        }
    }
}

// A disk that fills up is reported, whether the block that fails is written
// on the thread or by Finish.
TEST(BlockWriter, AFullDiskIsAFailure) {
    for (const size_t size : {size_t{100}, 2 * BlockWriter::kBlock + 100}) {
        SCOPED_TRACE(size);
        const int fd = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::string bytes = RandomBytes(size);
        bool ok;
        {
            BlockWriter writer(fd);
            ok = writer.Append(bytes.data(), bytes.size());
            ok = writer.Finish() && ok;
        }
        ::close(fd);
        EXPECT_FALSE(ok);
    }
}

}  // namespace
