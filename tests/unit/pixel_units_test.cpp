#include "platform/runtime/pixel_units.h"

#include <gtest/gtest.h>

using namespace pixel_units;

namespace {
const double ratios[] = {1.0, 1.25, 1.5, 2.0};
}

TEST(PixelUnitsTest, CoordinatesGoToTheNearestPixelWithHalvesUp) {
    EXPECT_EQ(to_device(833, 1.5), 1250);  // 1249.5
    EXPECT_EQ(to_device(3, 1.25), 4);      // 3.75
    EXPECT_EQ(to_device(-31, 2.0), -62);
    EXPECT_EQ(to_logical(1250, 1.5), 833);  // 833.33
    EXPECT_EQ(to_logical(1251, 1.5), 834);  // exactly 834, though 1251 / 1.5 is inexact
    EXPECT_EQ(to_logical(375, 2.0), 188);   // 187.5
    EXPECT_EQ(to_logical(3840, 1.5), 2560);
}

// Neighbouring areas in logical pixels stay neighbours in device pixels, with no seam
// and no overlap, and a whole window-sized area keeps its size.
TEST(PixelUnitsTest, AreasMappedEdgeByEdgeTileWithoutSeams) {
    for (double r : ratios) {
        for (int x = -7; x < 40; ++x) {
            QRect left = to_device(QRect(x, 0, 3, 3), r);
            QRect right = to_device(QRect(x + 3, 0, 5, 3), r);
            EXPECT_EQ(left.x() + left.width(), right.x()) << "ratio " << r << " at " << x;
        }
        EXPECT_EQ(to_device(QRect(0, 0, 1280, 720), r).size(), to_device(QSize(1280, 720), r));
    }
}

// A widget that holds a device area starts on a device pixel's edge and holds the whole
// area, reaching less than one aligned step beyond it.
TEST(PixelUnitsTest, AlignedCoversStartOnADevicePixelAndHoldTheArea) {
    for (double r : ratios) {
        for (int x = 0; x < 30; ++x) {
            for (int w : {0, 1, 4, 375}) {
                QRect device(x, x + 1, w, 4);
                QRect logical = aligned_logical_cover(device, r);
                double origin = logical.x() * r;
                EXPECT_EQ(origin, std::floor(origin)) << "ratio " << r << " at " << x;
                EXPECT_LE(origin, device.x());
                EXPECT_GT(origin + 4 * r, device.x());  // an aligned step: 4 px at 1.25
                EXPECT_GE((logical.x() + logical.width()) * r, device.x() + w);
                EXPECT_LT((logical.x() + logical.width() - 1) * r, std::max(device.x() + w, 1) + r);
            }
        }
    }
}

TEST(PixelUnitsTest, CoversHoldEveryPixelTheyTouch) {
    EXPECT_EQ(device_cover(QRectF(1, 1, 1, 1), 1.5), QRect(1, 1, 2, 2));       // 1.5 .. 3
    EXPECT_EQ(logical_cover(QRect(1250, 1, 1, 1), 1.5), QRect(833, 0, 1, 2));  // rows 0.67 .. 1.33
    EXPECT_EQ(logical_cover(QRect(1250, 0, 2, 1), 1.5), QRect(833, 0, 2, 1));
    EXPECT_EQ(device_cover(QRegion(QRect(0, 0, 3, 3)), 1.0), QRegion(QRect(0, 0, 3, 3)));
}
