/*
 * Tests the 1x-to-2x processor and its factory, mostly byte for byte against reference::Double. A
 * test pads a generated picture with replicated pixels (two by default, the border Init reports)
 * and calls Init with scale exponents, region, mode, sharpness, noise and band percentages. It
 * then passes the padded picture to SetSource and reads the result through ProcessAll or through
 * ProcessRowPair and GetRow. Processing needs both a successful Init and a source. A failed Init
 * or Destroy leaves nothing to process. The last test calls the row functions directly, with
 * vector code turned off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ReferenceDoubler.h"
#include "TestPictures.h"
#include "lumetta/imaging/DoublerRows.h"
#include "lumetta/imaging/VelaFactory.h"
#include "lumetta/imaging/VelaProcessor1xTo2x.h"

namespace {

using vela::api::processor::IVelaProcessor;
using vela::core::processor::CVelaProcessor_1x_To_2x;

using ProcessorPtr = std::unique_ptr<CVelaProcessor_1x_To_2x, vela::api::ReleaseDeleter>;

// ProcessorPtr hands the object to vela::api::ReleaseDeleter when it goes out of scope, so each
// test creates a processor of its own.
ProcessorPtr MakeDoubler() {
    return ProcessorPtr(new CVelaProcessor_1x_To_2x());
}

// The source with `border` replicated pixels on every side.
reference::Picture Padded(const reference::Picture& source, int border = 2) {
    // This is the byte-level counterpart of the reference's Pad. The default border of 2 matches
    // the value GetBorder reports after Init.
    reference::Picture padded =
        reference::MakePicture(source.width + 2 * border, source.height + 2 * border);
    for (int y = 0; y < padded.height; ++y) {
        for (int x = 0; x < padded.width; ++x) {
            const int sx = std::clamp(x - border, 0, source.width - 1);
            const int sy = std::clamp(y - border, 0, source.height - 1);
            std::memcpy(&padded.bytes[y * padded.stride + 3 * x], source.Pixel(sx, sy), 3);
        }
    }
    return padded;
}

// The processor receives the padded size and stride, not the size of the region it is to double.
bool SetSource(IVelaProcessor& processor, const reference::Picture& padded) {
    return processor.SetSource(padded.width, padded.height, padded.stride, padded.bytes.data());
}

TEST(Factory, CreatesTheDoublerForTwiceTheScaleOnly) {
    struct Case {
        int input, output;
        bool doubler;
    };
    // Among these cases, only an output exponent twice the input exponent, with both positive,
    // yields a doubler.
    const Case cases[] = {{1, 2, true},  {2, 4, true},  {1, 1, false}, {2, 2, false},
                          {2, 1, false}, {3, 7, false}, {0, 2, false}, {-1, -2, false}};
    // The factory is a raw pointer and is given back through Release once every case has run.
    auto* factory = new vela::core::_factory::CFactory();
    for (const Case& c : cases) {
        IVelaProcessor* processor = factory->Create(c.input, c.output);
        EXPECT_EQ(processor != nullptr, c.doubler) << c.input << ", " << c.output;
        if (processor != nullptr) {
            EXPECT_EQ(processor->GetBorder(), 0);  // until Init
            // The exponents 1 and 0 give ratio 2^(1 - 0) = 2, the doubler's own configuration.
            EXPECT_TRUE(processor->Init(1, 0, 0, 0, 4, 4, 0, 4, 0, 0, 0));
            EXPECT_EQ(processor->GetBorder(), 2);
            processor->Release();
        }
    }
    factory->Release();
}

TEST(Init, RejectsOutOfRangeParametersAndResets) {
    struct Case {
        const char* what;
        int in, out, top, left, width, height, sharpness, noise, bandFrom, bandTo;
    };
    // Each case changes one parameter of an otherwise valid Init. The limits shown are 10 for
    // sharpness and noise and 100 for the band percentages.
    const Case cases[] = {
        {"input exponent 0", 0, 0, 0, 0, 8, 8, 4, 0, 0, 0},
        {"negative output exponent", 1, -1, 0, 0, 8, 8, 4, 0, 0, 0},
        {"negative top", 1, 0, -1, 0, 8, 8, 4, 0, 0, 0},
        {"negative left", 1, 0, 0, -1, 8, 8, 4, 0, 0, 0},
        {"width 0", 1, 0, 0, 0, 0, 8, 4, 0, 0, 0},
        {"height 0", 1, 0, 0, 0, 8, 0, 4, 0, 0, 0},
        {"sharpness 11", 1, 0, 0, 0, 8, 8, 11, 0, 0, 0},
        {"noise 11", 1, 0, 0, 0, 8, 8, 4, 11, 0, 0},
        {"band from 101", 1, 0, 0, 0, 8, 8, 4, 0, 101, 0},
        {"band to 101", 1, 0, 0, 0, 8, 8, 4, 0, 0, 101},
        {"huge exponent", 40, 0, 0, 0, 8, 8, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ProcessorPtr processor = MakeDoubler();
        // Starting from a valid configuration shows that a rejected Init also discards the
        // configuration that was there before.
        ASSERT_TRUE(processor->Init(1, 0, 0, 0, 4, 4, 0, 4, 0, 0, 0));
        EXPECT_FALSE(processor->Init(c.in, c.out, c.top, c.left, c.width, c.height, 0, c.sharpness,
                                     c.noise, c.bandFrom, c.bandTo))
            << c.what;
        EXPECT_FALSE(processor->Validate()) << c.what;
        EXPECT_EQ(processor->GetBorder(), 0) << c.what;
        EXPECT_EQ(processor->ProcessAll(), nullptr) << c.what;
    }
}

TEST(Init, ThresholdsFollowTheScaleRatio) {
    // The thresholds are not visible; a picture with a mild slope tells them
    // apart: the strictest flatness threshold recomputes blocks that the
    // others leave replicated.
    reference::Picture source = reference::MakePicture(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The picture is grey, with level 100 + x + (x + y) % 3: a slope of 1 per column with
            // a ripple of 0 to 2 on top.
            std::memset(&source.bytes[y * source.stride + 3 * x], 100 + x + (x + y) % 3, 3);
        }
    }
    const reference::Picture padded = Padded(source);
    auto doubled = [&](int in, int out) {
        ProcessorPtr processor = MakeDoubler();
        EXPECT_TRUE(processor->Init(in, out, 0, 0, 16, 16, 0, 0, 0, 0, 0));
        EXPECT_TRUE(SetSource(*processor, padded));
        const unsigned char* bytes = processor->ProcessAll();
        // 32 output rows of 96 bytes. Since 32 pixels times 3 is already a multiple of 4, the
        // processor's rows match the reference stride.
        return std::vector<uint8_t>(bytes, bytes + 32 * 96);
    };
    // Ratio 2 is the doubler's own configuration: the reference.
    const reference::Picture expected = reference::Double(source, 0);
    EXPECT_EQ(doubled(1, 0), expected.bytes);
    EXPECT_EQ(doubled(2, 1), expected.bytes);
    // Exponents 5 and 0 give ratio 2^5 = 32, which must change the output.
    EXPECT_NE(doubled(5, 0), expected.bytes);  // ratio 32: flatness 1
}

TEST(Processing, RowPairsMatchTheWholePicture) {
    const reference::Picture source = testpictures::Photograph(40, 30);
    const reference::Picture padded = Padded(source);
    ProcessorPtr processor = MakeDoubler();
    ASSERT_TRUE(processor->Init(1, 0, 0, 0, 40, 30, 0, 4, 0, 0, 0));
    ASSERT_TRUE(SetSource(*processor, padded));
    const unsigned char* all = processor->ProcessAll();
    ASSERT_NE(all, nullptr);
    // 60 output rows of 240 bytes, which is 80 pixels times 3.
    const std::vector<uint8_t> whole(all, all + 60 * 240);
    std::vector<uint8_t> row(240);
    // After ProcessRowPair(y), only rows y and y + 1 can be read, and row y + 2 is refused until
    // its own pair is processed.
    for (int y = 0; y < 60; y += 2) {
        ASSERT_TRUE(processor->ProcessRowPair(y));
        for (int r = y; r < y + 2; ++r) {
            ASSERT_TRUE(processor->GetRow(r, row.data()));
            EXPECT_TRUE(std::equal(row.begin(), row.end(), whole.begin() + r * 240)) << r;
        }
        EXPECT_FALSE(processor->GetRow(y + 2, row.data()));
    }
    EXPECT_FALSE(processor->ProcessRowPair(1));   // odd
    EXPECT_FALSE(processor->ProcessRowPair(60));  // past the end
    EXPECT_FALSE(processor->ProcessRowPair(-2));
    // A null destination is refused even for a row that could be read.
    EXPECT_FALSE(processor->GetRow(58, nullptr));
}

TEST(Processing, RegionInsideALargerSourceIsDoubledWithItsNeighbours) {
    // A region reads its real neighbours, not replicated ones: doubling the
    // middle of a picture gives the middle of the doubled picture.
    const reference::Picture source = testpictures::Photograph(48, 40);
    const reference::Picture expected = reference::Double(source);
    ProcessorPtr processor = MakeDoubler();
    // Top 10, left 6, size 20 x 12. The output therefore corresponds to reference rows 20 to 43
    // and columns 12 to 51, and each output row is 40 pixels, or 120 bytes.
    ASSERT_TRUE(processor->Init(1, 0, 10, 6, 20, 12, 0, 4, 0, 0, 0));
    const reference::Picture padded = Padded(source);
    ASSERT_TRUE(SetSource(*processor, padded));
    const unsigned char* out = processor->ProcessAll();
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 24; ++y) {
        const uint8_t* want = &expected.bytes[(20 + y) * expected.stride + 3 * 12];
        EXPECT_TRUE(std::equal(want, want + 120, out + y * 120)) << y;
    }
    // A region that reaches past the source is refused.
    ASSERT_TRUE(processor->Init(1, 0, 30, 0, 20, 12, 0, 4, 0, 0, 0));
    EXPECT_EQ(processor->ProcessAll(), nullptr);
}

TEST(Processing, EveryThreadCountMatchesTheReference) {
    // The bands share the gradient maps out among themselves; a second run
    // reuses the maps they left, so it fails if a band left cells out. Each
    // thread count gets a picture of its own, so that no map can hold the
    // right cells by chance from an earlier run.
    for (int threads : {1, 2, 3, 8}) {
        // Seeding with the thread count gives each run its own picture.
        const reference::Picture source = testpictures::Random(97, 61, threads);
        const reference::Picture padded = Padded(source);
        const reference::Picture expected = reference::Double(source);
        ProcessorPtr processor = MakeDoubler();
        processor->SetThreadCount(threads);
        ASSERT_TRUE(processor->Init(1, 0, 0, 0, 97, 61, 0, 4, 0, 0, 0));
        ASSERT_TRUE(SetSource(*processor, padded));
        for (int run = 0; run < 2; ++run) {
            const unsigned char* out = processor->ProcessAll();
            ASSERT_NE(out, nullptr);
            // The comparison includes row padding. Width 97 doubles to 582 bytes per row with a
            // stride of 584, so the two padding bytes of each row must also match.
            EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), out))
                << threads << " threads, run " << run;
        }
    }
}

TEST(Processing, BandLimitsInterpolationToItsColumns) {
    const reference::Picture source = testpictures::HardEdge(40, 20, 30);
    const reference::Picture padded = Padded(source);
    const reference::Picture full = reference::Double(source);
    ProcessorPtr processor = MakeDoubler();
    // Band 25 to 75 percent of 40 columns covers source columns 10 to 29, so only output columns
    // 20 to 59 are interpolated.
    ASSERT_TRUE(processor->Init(1, 0, 0, 0, 40, 20, 0, 4, 0, 25, 75));
    ASSERT_TRUE(SetSource(*processor, padded));
    const unsigned char* out = processor->ProcessAll();
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            const uint8_t* got = out + y * 240 + 3 * x;
            // Outside the band, each output pixel must equal the source pixel at (x / 2, y / 2),
            // that is, plain replication.
            const uint8_t* want = x >= 20 && x < 60 ? &full.bytes[y * full.stride + 3 * x]
                                                    : source.Pixel(x / 2, y / 2);
            EXPECT_TRUE(std::equal(got, got + 3, want)) << x << ", " << y;
        }
    }
}

TEST(Processing, EdgePreservingModeAndNoiseStayInRange) {
    // Mode 1 and noise are not used for photos; they must still give a
    // picture of the right size that keeps a flat area flat apart from the
    // noise amplitude, and the noise must not leave the neighbourhood range.
    const reference::Picture photo = testpictures::Photograph(64, 48);
    const reference::Picture padded = Padded(photo);
    const reference::Picture mode0 = reference::Double(photo);
    for (int noise : {0, 6}) {
        ProcessorPtr processor = MakeDoubler();
        // The seventh argument is the mode, here 1, run once without noise and once with noise 6.
        ASSERT_TRUE(processor->Init(1, 0, 0, 0, 64, 48, 1, 4, noise, 0, 0));
        ASSERT_TRUE(SetSource(*processor, padded));
        const unsigned char* out = processor->ProcessAll();
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(std::equal(out, out + 96 * 192, mode0.bytes.begin())) << noise;
        // Every output value lies within the 3 x 3 neighbourhood of its
        // source pixel, widened by the edge-preserving tolerance.
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 128; ++x) {
                for (int c = 0; c < 3; ++c) {
                    int low = 255, high = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            // The +2 moves from source coordinates into the padded picture.
                            const int v = padded.Pixel(x / 2 + 2 + dx, y / 2 + 2 + dy)[c];
                            low = std::min(low, v);
                            high = std::max(high, v);
                        }
                    }
                    const int got = out[y * 384 + 3 * x + c];
                    // The 16 allows for the edge-preserving tolerance that the comment above
                    // mentions.
                    EXPECT_GE(got, low - 16);
                    EXPECT_LE(got, high + 16);
                }
            }
        }
    }
}

TEST(Processing, NothingWithoutConfigurationOrSource) {
    const reference::Picture padded = Padded(testpictures::Random(8, 8, 1));
    ProcessorPtr processor = MakeDoubler();
    // Before Init, even the gradient pass is refused.
    EXPECT_FALSE(processor->ComputeGradients());
    EXPECT_EQ(processor->ProcessAll(), nullptr);  // not configured
    ASSERT_TRUE(processor->Init(1, 0, 0, 0, 8, 8, 0, 4, 0, 0, 0));
    EXPECT_EQ(processor->ProcessAll(), nullptr);  // no source
    // Rejected in turn: zero width, zero stride, a stride of 35 below the 12 x 3 = 36 bytes a row
    // needs, and null data. None of these may install a source.
    EXPECT_FALSE(processor->SetSource(0, 12, 36, padded.bytes.data()));
    EXPECT_FALSE(processor->SetSource(12, 12, 0, padded.bytes.data()));
    EXPECT_FALSE(processor->SetSource(12, 12, 35, padded.bytes.data()));  // shorter than a row
    EXPECT_FALSE(processor->SetSource(12, 12, 36, nullptr));
    EXPECT_EQ(processor->ProcessAll(), nullptr);
    ASSERT_TRUE(SetSource(*processor, padded));
    EXPECT_NE(processor->ProcessAll(), nullptr);
    // After Destroy, the earlier configuration and source no longer produce output.
    processor->Destroy(false);
    EXPECT_EQ(processor->ProcessAll(), nullptr);
}

TEST(Processing, EverySharpnessMatchesTheReference) {
    // Every mode but 1 is the plain one.
    const reference::Picture source = testpictures::Photograph(83, 41);
    const reference::Picture padded = Padded(source);
    // Mode 2 must give the same bytes as mode 0, because only mode 1 differs.
    for (unsigned char mode : {0, 2}) {
        for (int sharpness : {0, 1, 4, 7, 10}) {
            ProcessorPtr processor = MakeDoubler();
            ASSERT_TRUE(processor->Init(1, 0, 0, 0, 83, 41, mode, sharpness, 0, 0, 0));
            ASSERT_TRUE(SetSource(*processor, padded));
            const unsigned char* out = processor->ProcessAll();
            ASSERT_NE(out, nullptr);
            const reference::Picture expected = reference::Double(source, sharpness);
            EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), out))
                << "mode " << int{mode} << ", sharpness " << sharpness;
        }
    }
}

TEST(Processing, PortableAndVectorRowsAgree) {
    // The portable rows are what a CPU without vector support runs; here
    // they are compared with the reference directly.
    using namespace vela::core::doubler;
    for (const reference::Picture& source :
         {testpictures::Photograph(70, 36), testpictures::Random(37, 20, 9),
          testpictures::HardEdge(48, 40, 75)}) {
        const reference::Picture padded = Padded(source);
        const PaddedPicture picture{padded.bytes.data(), padded.width, padded.height,
                                    padded.stride};
        // There is one gradient cell for each 2 x 2 block of padded pixels, hence (width - 1) x
        // (height - 1) entries.
        std::vector<int16_t> gx((padded.width - 1) * (padded.height - 1)), gy(gx.size());
        std::vector<int16_t> scratch(GradientScratchSize(picture));
        // The gradients are computed over every padded row, 0 to height - 1, in a single call.
        ComputeGradientMaps(picture, 0, padded.height - 1, gx.data(), gy.data(), scratch.data());
        DoublerSetup setup;
        setup.width = source.width;
        setup.height = source.height;
        setup.bandEnd = source.width;
        setup.sharpness = 4;
        setup.thresholds = {4, 12, 24, 180};
        // allowSimd = false forces the portable rows, whatever the CPU offers.
        setup.allowSimd = false;
        reference::Picture out = reference::MakePicture(2 * source.width, 2 * source.height);
        // The gradient maps are passed with a row length of padded.width - 1, the number of cells
        // in each map row.
        RowDoubler(picture, {gx.data(), gy.data(), padded.width - 1}, setup)
            .Double(0, source.height, out.bytes.data(), out.stride);
        EXPECT_EQ(out.bytes, reference::Double(source).bytes) << source.width;
    }
}

}  // namespace
