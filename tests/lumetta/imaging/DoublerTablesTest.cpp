/*
 * Checks the doubler's shared tables against known values: fixed rows and columns of the direction
 * table, how QuantiseDirection maps gradient vectors to direction numbers 0 to 8, and that every
 * kernel set sums to 256. The tests read the tables only through Directions, QuantiseDirection,
 * KernelsOfClass and SmoothKernels, share no state, and may run in any order.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "lumetta/imaging/DoublerTables.h"

namespace {

using namespace vela::core::doubler;

// The table is indexed here up to 32 in both dimensions. Row 0 is all zeros and column 0 is 4 in
// every other row, which is what a zero x component with a non-zero y component reads.
TEST(DirectionTable, ReproducesTheKnownRowsAndColumns) {
    const DirectionTable& table = Directions();
    for (int column = 0; column < 33; ++column) {
        EXPECT_EQ(table[0][column], 0) << "row 0, column " << column;
    }
    for (int row = 1; row < 33; ++row) {
        EXPECT_EQ(table[row][0], 4) << "row " << row;
    }
    const std::vector<int> row4 = {4, 3, 3, 2, 2, 2, 1, 1};
    for (size_t column = 0; column < row4.size(); ++column) {
        EXPECT_EQ(table[4][column], row4[column]) << "row 4, column " << column;
    }
    for (int column = 0; column < 33; ++column) {
        // Row 32 falls in three steps: columns 0 to 2 expect 4, columns 3 to 22 expect 3, and
        // columns 23 to 32 expect 2. For example, column 10 expects 3.
        const int expected = column < 3 ? 4 : column <= 22 ? 3 : 2;
        EXPECT_EQ(table[32][column], expected) << "row 32, column " << column;
    }
}

TEST(DirectionTable, QuantisesGradientVectors) {
    struct Case {
        int gx, gy, direction;
    };
    const Case cases[] = {
        {0, 0, 0},                  // no gradient reads row 0
        {100, 0, 0},                // horizontal
        {-100, 0, 8},               // horizontal, pointing left
        {0, 100, 4},                // vertical
        {0, -100, 4},               // vertical, upwards: negated to downwards
        {50, 50, 2},                // diagonal
        {-50, 50, 6},               // the other diagonal
        {50, -50, 6},               // negated to (-50, 50)
        {100, 40, 1},               // about 22 degrees
        {40, 100, 3},               // about 68 degrees
        {-40, -100, 3},             // negated to (40, 100)
        {254, 254, 2},              // largest pair sums stay inside the table
        {-254, 10, 8},  {3, 1, 1},  // small vectors are magnified before the look-up
    };
    // The pair's components appear in the failure message, so a failing vector can be read off the
    // test log.
    for (const Case& c : cases) {
        EXPECT_EQ(QuantiseDirection(c.gx, c.gy), c.direction) << c.gx << ", " << c.gy;
    }
}

// A sum of 256 means a flat area of level v filters to (256 v) >> 8 = v, the shift the reference
// doubler applies. The classes that have kernels are 0 to 9 and 21 to 24.
TEST(Kernels, EveryKernelKeepsTheLevelOfAFlatArea) {
    std::vector<int> classes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23, 24};
    for (int cls : classes) {
        const KernelSet* set = KernelsOfClass(cls);
        ASSERT_NE(set, nullptr) << cls;
        for (const Kernel& kernel : *set) {
            EXPECT_EQ(std::accumulate(kernel.begin(), kernel.end(), 0), 256) << "class " << cls;
        }
    }
    for (const Kernel& kernel : SmoothKernels()) {
        EXPECT_EQ(std::accumulate(kernel.begin(), kernel.end(), 0), 256) << "smooth";
    }
    // Class numbers with no kernel set, such as 10 and -1, must give a null pointer and no set.
    EXPECT_EQ(KernelsOfClass(10), nullptr);
    EXPECT_EQ(KernelsOfClass(-1), nullptr);
}

}  // namespace
