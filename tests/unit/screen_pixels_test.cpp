// The X server's screen pixels, in every layout a real server offers, turned into the
// shots' pixels.

#include "platform/x11/screen_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Builds a masked layout; the palette stays empty.
ScreenPixelLayout true_colour(int bits, bool msb, std::uint32_t r, std::uint32_t g,
                              std::uint32_t b) {
    ScreenPixelLayout layout;
    layout.bits_per_pixel = bits;
    layout.most_significant_first = msb;
    layout.red_mask = r;
    layout.green_mask = g;
    layout.blue_mask = b;
    return layout;
}

// One conversion case: stride is the bytes in a row including padding, so rows holds stride·height
// bytes, and colours holds one entry for each pixel.
struct Case {
    const char* name;
    ScreenPixelLayout layout;
    int width;
    int height;
    std::size_t stride;
    std::vector<std::uint8_t> rows;      // as the server sends them
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, row by row
};

// Reused at the end to check which layouts count as the shot's own.
const ScreenPixelLayout depth_24 = true_colour(32, false, 0xFF0000, 0xFF00, 0xFF);
const ScreenPixelLayout depth_30 = true_colour(32, false, 0x3FF00000, 0xFFC00, 0x3FF);
const ScreenPixelLayout depth_16 = true_colour(16, false, 0xF800, 0x7E0, 0x1F);

std::vector<Case> cases() {
    ScreenPixelLayout indexed;
    indexed.bits_per_pixel = 8;
    indexed.palette = {0x000000, 0x123456, 0xFFFFFF};
    // Example, the first case: the bytes 10 20 30 00 read least significant first give 0x00302010,
    // and the masks take red 0x30, green 0x20 and blue 0x10, so the pixel is 0x302010.
    return {
        {"depth 24, least significant byte first",
         depth_24,
         2,
         1,
         8,
         {0x10, 0x20, 0x30, 0x00, 0xFF, 0xFE, 0xFD, 0x00},
         {0x302010, 0xFDFEFF}},
        {"depth 24, most significant byte first",
         true_colour(32, true, 0xFF0000, 0xFF00, 0xFF),
         1,
         1,
         4,
         {0x00, 0x30, 0x20, 0x10},
         {0x302010}},
        {"depth 24, blue in the high byte",
         true_colour(32, false, 0xFF, 0xFF00, 0xFF0000),
         1,
         1,
         4,
         {0x10, 0x20, 0x30, 0x00},
         {0x102030}},
        {"depth 24, packed into 3 bytes",
         true_colour(24, false, 0xFF0000, 0xFF00, 0xFF),
         2,
         1,
         8,
         {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xAA, 0xAA},
         {0x302010, 0x605040}},
        // 10 bits a colour: 1023 is full, 512 is just over half, 3 and 2 straddle the
        // first 8-bit step.
        {"depth 30",
         depth_30,
         4,
         1,
         16,
         {
             0xFF, 0xFF, 0xFF, 0x3F,  // white
             0x03, 0x00, 0x28, 0x00,  // red 2, green 512, blue 3
             0xFF, 0xFF, 0xF7, 0x3F,  // red 1023, green 511, blue 1023
             0x02, 0x00, 0x00, 0xC0,  // blue 2, the two unused top bits set
         },
         {0xFFFFFF, 0x008001, 0xFF7FFF, 0x000000}},
        // 5 and 6 bits a colour; the rows are padded to 32 bits.
        {"depth 16, padded rows",
         depth_16,
         3,
         2,
         8,
         {
             0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xAA, 0xAA,  // red, green, blue
             0x10, 0x84, 0xFF, 0xFF, 0x00, 0x00, 0xAA, 0xAA,  // 16/32/16, white, black
         },
         {0xFF0000, 0x00FF00, 0x0000FF, 0x848284, 0xFFFFFF, 0x000000}},
        {"depth 16, most significant byte first",
         true_colour(16, true, 0xF800, 0x7E0, 0x1F),
         2,
         1,
         4,
         {0xF8, 0x00, 0x00, 0x1F},
         {0xFF0000, 0x0000FF}},
        {"depth 15",
         true_colour(16, false, 0x7C00, 0x3E0, 0x1F),
         2,
         1,
         4,
         {0xFF, 0x7F, 0x00, 0x80},  // white; only the unused top bit
         {0xFFFFFF, 0x000000}},
        {"depth 8, a colour map",
         indexed,
         4,
         1,
         4,
         {0x01, 0x00, 0x02, 0x09},  // the last value is past the map's end
         {0x123456, 0x000000, 0xFFFFFF, 0x000000}},
    };
}

TEST(ScreenPixelsTest, EveryLayoutConvertsToOpaqueShotPixels) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(screen_pixel_problem(c.layout), "");
        ASSERT_EQ(c.rows.size(), c.stride * c.height);
        // Prefilled with 0x5A, so any output byte the conversion does not write shows up as wrong.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(c.width) * c.height * 4, 0x5A);
        convert_screen_pixels(c.layout, c.rows.data(), c.stride, out.data(), c.width, c.height);
        for (std::size_t i = 0; i < c.colours.size(); ++i) {
            std::uint32_t rgb = c.colours[i];
            // Each output pixel is expected as blue, green, red and then 255 for alpha, whatever
            // the unused bits held.
            std::vector<std::uint8_t> want{static_cast<std::uint8_t>(rgb & 0xFF),
                                           static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                                           static_cast<std::uint8_t>(rgb >> 16), 0xFF};
            std::vector<std::uint8_t> got(out.begin() + i * 4, out.begin() + i * 4 + 4);
            EXPECT_EQ(got, want) << "pixel " << i;
        }
    }
}

// Scaling to 8 bits keeps the ends and every step in order, for each width a real server
// gives a colour.
TEST(ScreenPixelsTest, EachColourWidthSpansTheWholeRangeInOrder) {
    for (int bits : {5, 6, 8, 10}) {
        SCOPED_TRACE(bits);
        const std::uint32_t top = (1u << bits) - 1;
        // Red gets the colour width at bit 20, while green and blue get one top bit each that no
        // pixel sets.
        ScreenPixelLayout layout = true_colour(32, false, top << 20, 0, 0);
        layout.green_mask = 1u << 31;
        layout.blue_mask = 1u << 30;
        std::vector<std::uint8_t> rows;
        for (std::uint32_t v = 0; v <= top; ++v) {
            // Written least significant byte first, matching the false byte-order flag.
            std::uint32_t pixel = v << 20;
            for (int b = 0; b < 4; ++b) {
                rows.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
            }
        }
        // Gives one pixel for each value in a single row, so the stride is the whole buffer.
        const int width = static_cast<int>(top) + 1;
        std::vector<std::uint8_t> out(rows.size());
        convert_screen_pixels(layout, rows.data(), rows.size(), out.data(), width, 1);
        for (int x = 0; x < width; ++x) {
            // Each value to its nearest 8-bit step, exactly.
            const double exact = x * 255.0 / top;
            EXPECT_LE(std::abs(out[x * 4 + 2] - exact), 0.5) << "value " << x;
        }
        EXPECT_EQ(out[2], 0);
        EXPECT_EQ(out[top * 4 + 2], 255);
    }
}

TEST(ScreenPixelsTest, LayoutsThatCannotBeReadAreNamedAndTheShotsOwnIsKnown) {
    struct Refused {
        const char* name;
        ScreenPixelLayout layout;
        const char* words;
    };
    // 0xF0F0 is two separate runs, 0x1F0000 lies beyond 16 bits, and 0xFFFF8000 is 17 bits wide;
    // each message must name the offending part.
    const std::vector<Refused> refused{
        {"4 bits per pixel", true_colour(4, false, 0x4, 0x2, 0x1), "4 bits per pixel"},
        {"no red", true_colour(32, false, 0, 0xFF00, 0xFF), "red 0x0"},
        {"green in two runs", true_colour(32, false, 0xFF0000, 0xF0F0, 0x0F), "green 0xF0F0"},
        {"blue past the pixel", true_colour(16, false, 0xF800, 0x7E0, 0x1F0000), "blue 0x1F0000"},
        {"a colour of 17 bits", true_colour(32, false, 0xFFFF8000, 0x7C00, 0x3FF), "red"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_NE(screen_pixel_problem(r.layout).find(r.words), std::string::npos)
            << screen_pixel_problem(r.layout);
    }

    // Of the layouts checked, only depth_24 (32 bits, least significant first, red high) counts as
    // the shot's own; swapping red and blue or the byte order does not.
    EXPECT_TRUE(is_shot_pixel_layout(depth_24));
    EXPECT_FALSE(is_shot_pixel_layout(depth_30));
    EXPECT_FALSE(is_shot_pixel_layout(depth_16));
    EXPECT_FALSE(is_shot_pixel_layout(true_colour(32, true, 0xFF0000, 0xFF00, 0xFF)));
    EXPECT_FALSE(is_shot_pixel_layout(true_colour(32, false, 0xFF, 0xFF00, 0xFF0000)));
}

}  // namespace
