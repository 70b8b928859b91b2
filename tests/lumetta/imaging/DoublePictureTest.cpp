/*
 * Tests DoublePicture and DoublePictureInBands, which turn a picture of three bytes per pixel into
 * one twice as wide and twice as high. Each result is compared pixel by pixel with
 * reference::Double, and row padding is checked to still hold a sentinel that the doubler must not
 * overwrite. The cases cover uniform grey, random, hard-edged and photographic pictures, several
 * callers sharing the worker threads at once, a two-thread split at camera size, one-pixel width,
 * stride 0, wider strides, and arguments that must be refused with the output left untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ReferenceDoubler.h"
#include "TestPictures.h"
#include "lumetta/imaging/DoublePicture.h"

namespace {

// Any byte that still holds this value after a call was never written.
constexpr uint8_t kSentinel = 0xA5;

// Doubles with the program's entry into a buffer prefilled with a sentinel,
// so that bytes the doubler must not write stay recognisable.
reference::Picture DoubleWithEntry(const reference::Picture& source) {
    reference::Picture out = reference::MakePicture(2 * source.width, 2 * source.height, kSentinel);
    // This is EXPECT rather than ASSERT: a refusal is reported, but the sentinel-filled picture is
    // still returned, so the caller's comparison fails as well.
    EXPECT_TRUE(DoublePicture(source.width, source.height, source.stride,
                              static_cast<int>(source.bytes.size()), source.bytes.data(), out.width,
                              out.height, out.stride, static_cast<int>(out.bytes.size()),
                              out.bytes.data()));
    return out;
}

// Differences between the pixels of two doubled pictures (padding ignored).
std::string FirstDifference(const reference::Picture& got, const reference::Picture& want) {
    for (int y = 0; y < want.height; ++y) {
        // A row's pixels end at byte 3*width, and the bytes from there up to the stride are
        // skipped. Each picture is indexed by its own stride, so pictures with different strides
        // can still be compared.
        for (int x = 0; x < 3 * want.width; ++x) {
            if (got.bytes[y * got.stride + x] != want.bytes[y * want.stride + x]) {
                return "first difference at byte " + std::to_string(x) + " of row " +
                       std::to_string(y);
            }
        }
    }
    // An empty string means the pixels match, which is why the tests compare the result with "".
    return "";
}

TEST(DoublePicture, UniformGreyStaysTheSameGrey) {
    // Mixing equal neighbours gives 128 back, so a 33x17 grey picture must become 66x34 of exactly
    // 128.
    reference::Picture grey = reference::MakePicture(33, 17, 128);
    const reference::Picture out = DoubleWithEntry(grey);
    EXPECT_EQ(FirstDifference(out, reference::MakePicture(66, 34, 128)), "");
}

TEST(DoublePicture, AgreesWithTheReferenceAndKeepsRowPadding) {
    struct Case {
        const char* what;
        reference::Picture source;
    };
    std::vector<Case> cases;
    // Widths 1 to 3 probe the narrowest cases. Widths of 100 or more get 23 rows and smaller ones
    // 9, and the width is also passed as the third argument.
    for (int width : {1, 2, 3, 161, 641}) {
        cases.push_back({"random", testpictures::Random(width, width < 100 ? 9 : 23, width)});
    }
    // Edges every 15 degrees give 24 cases, from 0 to 345.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        cases.push_back({"edge", testpictures::HardEdge(37, 29, degrees)});
    }
    cases.push_back({"photograph", testpictures::Photograph(320, 240)});
    cases.push_back({"small photograph", testpictures::Photograph(45, 31)});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.source.width) + "x" +
                     std::to_string(c.source.height));
        const reference::Picture out = DoubleWithEntry(c.source);
        EXPECT_EQ(FirstDifference(out, reference::Double(c.source)), "");
        for (int y = 0; y < out.height; ++y) {
            // Nothing may be written from 3*width up to the stride. For a 2-pixel output, 6 pixel
            // bytes in an 8-byte stride leave bytes 6 and 7 holding the sentinel.
            for (int x = 3 * out.width; x < out.stride; ++x) {
                ASSERT_EQ(out.bytes[y * out.stride + x], kSentinel) << "padding of row " << y;
            }
        }
    }
}

TEST(DoublePicture, CallersOnSeveralThreadsAtOnceGetTheReference) {
    // The worker threads are shared by the whole process: callers that come
    // while another one has them must still get every row, whatever thread
    // count they ask for.
    constexpr int kCallers = 3;
    std::vector<std::string> failures(kCallers);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kCallers; ++caller) {
        // Each caller writes only its own failures slot, so no lock is needed, and the slots are
        // read only after every join.
        callers.emplace_back([caller, &failures] {
            for (int run = 0; run < 4 && failures[caller].empty(); ++run) {
                // Thread counts cycle through 1, 2 and 3. Caller 2 asks for 3 threads on run 0 and
                // for 1 thread on run 1.
                const int threads = 1 + (caller + run) % 3;
                const reference::Picture source =
                    testpictures::Random(57 + caller, 70 + run, 10 * caller + run);
                reference::Picture out =
                    reference::MakePicture(2 * source.width, 2 * source.height);
                if (!DoublePictureInBands(source.width, source.height, source.stride,
                                          static_cast<int>(source.bytes.size()),
                                          source.bytes.data(), out.width, out.height, out.stride,
                                          static_cast<int>(out.bytes.size()), out.bytes.data(),
                                          threads)) {
                    failures[caller] = "refused";
                } else {
                    failures[caller] = FirstDifference(out, reference::Double(source));
                }
                if (!failures[caller].empty()) {
                    failures[caller] += " (" + std::to_string(threads) + " threads)";
                }
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (int caller = 0; caller < kCallers; ++caller) {
        EXPECT_EQ(failures[caller], "") << "caller " << caller;
    }
}

TEST(DoublePicture, TwoThreadsGiveTheOneThreadPictureAtCameraSize) {
    // Photos from large camera frames are doubled on two threads where the
    // machine has cores to spare; the bands must meet without a seam.
    const reference::Picture source = testpictures::Photograph(1920, 1080);
    const reference::Picture one = DoubleWithEntry(source);
    reference::Picture two = reference::MakePicture(one.width, one.height, kSentinel);
    ASSERT_TRUE(DoublePictureInBands(source.width, source.height, source.stride,
                                     static_cast<int>(source.bytes.size()), source.bytes.data(),
                                     two.width, two.height, two.stride,
                                     static_cast<int>(two.bytes.size()), two.bytes.data(), 2));
    EXPECT_EQ(FirstDifference(two, one), "");
    // Whole buffers, padding included, must match. The one-thread result's padding still holds the
    // sentinel, so any extra byte written by the two bands would differ.
    EXPECT_TRUE(two.bytes == one.bytes) << "padding written";
}

TEST(DoublePicture, OnePixelWideGivesTwoColumns) {
    reference::Picture column = reference::MakePicture(1, 6);
    for (int y = 0; y < 6; ++y) {
        column.bytes[y * column.stride] = static_cast<uint8_t>(40 * y);
        column.bytes[y * column.stride + 1] = static_cast<uint8_t>(200 - 30 * y);
        column.bytes[y * column.stride + 2] = static_cast<uint8_t>(10 + 20 * y);
    }
    const reference::Picture out = DoubleWithEntry(column);
    // Two pixels take 6 bytes, padded up to a multiple of four, which gives 8.
    EXPECT_EQ(out.stride, 8);
    EXPECT_EQ(FirstDifference(out, reference::Double(column)), "");
}

TEST(DoublePicture, ZeroStrideMeansRowsPaddedToFourBytes) {
    const reference::Picture source = testpictures::Photograph(35, 21);
    reference::Picture out = reference::MakePicture(70, 42);
    // With stride 0 on both sides, the 35 source pixels (105 bytes) are read 108 bytes apart, and
    // the 70 output pixels (210 bytes) are written 212 bytes apart.
    ASSERT_TRUE(DoublePicture(35, 21, 0, static_cast<int>(source.bytes.size()), source.bytes.data(),
                              70, 42, 0, static_cast<int>(out.bytes.size()), out.bytes.data()));
    EXPECT_EQ(FirstDifference(out, reference::Double(source)), "");
}

TEST(DoublePicture, WiderStridesAreHonoured) {
    // A source with 10 spare bytes per row and an output with 6.
    const reference::Picture tight = testpictures::Photograph(21, 13);
    // 21 pixels take 63 bytes. The wide copy adds 10 bytes of 0xFF per row, which would show up if
    // the doubler read padding as pixels.
    reference::Picture wide{21, 13, tight.stride + 10, {}};
    wide.bytes.assign(static_cast<size_t>(wide.stride) * 13, 0xFF);
    for (int y = 0; y < 13; ++y) {
        std::copy_n(&tight.bytes[y * tight.stride], 63, &wide.bytes[y * wide.stride]);
    }
    // 42 pixels take 126 bytes, so a 132-byte stride leaves 6 spare bytes per row.
    reference::Picture out{42, 26, 132, {}};
    out.bytes.assign(132 * 26, kSentinel);
    ASSERT_TRUE(DoublePicture(21, 13, wide.stride, static_cast<int>(wide.bytes.size()),
                              wide.bytes.data(), 42, 26, 132, 132 * 26, out.bytes.data()));
    EXPECT_EQ(FirstDifference(out, reference::Double(tight)), "");
    // Byte 131 is the last padding byte of row 0.
    EXPECT_EQ(out.bytes[131], kSentinel);
}

TEST(DoublePicture, RejectionsLeaveTheOutputUntouched) {
    // 10 pixels take 30 bytes, padded to 32. The valid output is 20x16 with stride 60, exactly 960
    // bytes, so the cases below break one value each by the smallest step: 29, size-1, 59 and 959.
    const reference::Picture source = testpictures::Random(10, 8, 3);  // stride 32
    const int size = static_cast<int>(source.bytes.size());
    const uint8_t* bytes = source.bytes.data();
    struct Case {
        const char* what;
        int width, height, stride, sourceSize;
        const uint8_t* source;
        int outWidth, outHeight, outStride, outSize;
        bool outputBuffer;
    };
    const Case cases[] = {
        {"width 0", 0, 8, 32, size, bytes, 20, 16, 60, 960, true},
        {"negative height", 10, -8, 32, size, bytes, 20, 16, 60, 960, true},
        {"negative source stride", 10, 8, -32, size, bytes, 20, 16, 60, 960, true},
        {"source stride shorter than a row", 10, 8, 29, size, bytes, 20, 16, 60, 960, true},
        {"source size too small", 10, 8, 32, size - 1, bytes, 20, 16, 60, 960, true},
        {"source size 0", 10, 8, 32, 0, bytes, 20, 16, 60, 960, true},
        {"no source", 10, 8, 32, size, nullptr, 20, 16, 60, 960, true},
        {"output width 0", 10, 8, 32, size, bytes, 0, 16, 60, 960, true},
        {"output not twice as wide", 10, 8, 32, size, bytes, 18, 16, 60, 960, true},
        {"output not twice as high", 10, 8, 32, size, bytes, 20, 15, 60, 960, true},
        {"negative output stride", 10, 8, 32, size, bytes, 20, 16, -60, 960, true},
        {"output stride shorter than a row", 10, 8, 32, size, bytes, 20, 16, 59, 960, true},
        {"output size too small", 10, 8, 32, size, bytes, 20, 16, 60, 959, true},
        {"no output", 10, 8, 32, size, bytes, 20, 16, 60, 960, false},
    };
    for (const Case& c : cases) {
        // The buffer is 1024 bytes of sentinel, more than the 960 claimed, so a write anywhere in
        // it, even past the claimed size, would show.
        std::vector<uint8_t> out(1024, kSentinel);
        EXPECT_FALSE(DoublePicture(c.width, c.height, c.stride, c.sourceSize, c.source, c.outWidth,
                                   c.outHeight, c.outStride, c.outSize,
                                   c.outputBuffer ? out.data() : nullptr))
            << c.what;
        EXPECT_EQ(out, std::vector<uint8_t>(1024, kSentinel)) << c.what;
    }
}

}  // namespace
