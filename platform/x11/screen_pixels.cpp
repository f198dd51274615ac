/*
 * Checks whether a server's pixel layout can be read and converts its rows into opaque B, G, R,
 * 255 pixels. convert_screen_pixels takes one of three paths: a row copy when the layout already
 * matches the shots, a palette lookup for indexed colour, and otherwise one table per colour that
 * Channel builds from its mask. screen_pixel_problem is the gate to pass first, since the table
 * path relies on masks it has accepted.
 */
#include "platform/x11/screen_pixels.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// One colour of a true-colour pixel: where it sits and its 8-bit value for each of its
// own values.
struct Channel {
    int shift = 0;
    std::uint32_t mask = 0;  // after the shift
    std::vector<std::uint8_t> to_8_bits;

    // Expects a nonzero mask of one unbroken run of bits, as screen_pixel_problem ensures. For
    // 0x07E0 the shift is 5 and the mask 0x3F, so the table holds 64 entries.
    explicit Channel(std::uint32_t in_pixel) {
        shift = std::countr_zero(in_pixel);
        mask = in_pixel >> shift;
        const std::uint32_t top = mask;
        to_8_bits.resize(static_cast<std::size_t>(top) + 1);
        for (std::uint32_t v = 0; v <= top; ++v) {
            // Rounds to the nearest step: with top 31, value 16 gives (4080 + 15) / 31 = 132 and
            // value 31 gives (7905 + 15) / 31 = 255, so the ends map to 0 and 255.
            to_8_bits[v] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
        }
    }
    // Masking after the shift drops the other colours' bits and any bits above this colour, so the
    // index stays within the table.
    std::uint8_t of(std::uint32_t pixel) const { return to_8_bits[(pixel >> shift) & mask]; }
};

// The widest colour a table is built for: 16 bits, 64 KiB.
constexpr int widest_channel = 16;

// Strips the trailing zeros and checks that the rest is all ones: 0xF0 becomes 0xF, and 0xF & 0x10
// is 0; 0x50 becomes 0x5, and 0x5 & 0x6 is 0x4, so it fails.
bool is_one_run_of_bits(std::uint32_t mask) {
    if (mask == 0) {
        return false;
    }
    std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Builds a value of `bytes` bytes in the server's byte order: for three bytes sent least
// significant first, the value is p[2] << 16 | p[1] << 8 | p[0].
std::uint32_t read_pixel(const unsigned char* p, int bytes, bool most_significant_first) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int byte = most_significant_first ? i : bytes - 1 - i;
        v = (v << 8) | p[byte];
    }
    return v;
}

}  // namespace

std::string screen_pixel_problem(const ScreenPixelLayout& layout) {
    const int bpp = layout.bits_per_pixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return "the screen has " + std::to_string(bpp) +
               " bits per pixel; only 8, 16, 24 and 32 can be read";
    }
    // Indexed colour takes its colours from the palette, so its masks are not checked.
    if (!layout.palette.empty()) {
        return {};
    }
    // Each mask must be one run of at most 16 bits, which bounds its table, and must lie within
    // the pixel: below 32 bits any set bit at or above bits_per_pixel fails.
    for (std::uint32_t mask : {layout.red_mask, layout.green_mask, layout.blue_mask}) {
        if (!is_one_run_of_bits(mask) || std::popcount(mask) > widest_channel ||
            (bpp < 32 && (mask >> bpp) != 0)) {
            return "the screen's colour masks cannot be read (red " + hex(layout.red_mask) +
                   ", green " + hex(layout.green_mask) + ", blue " + hex(layout.blue_mask) + ")";
        }
    }
    return {};
}

bool is_shot_pixel_layout(const ScreenPixelLayout& layout) {
    return layout.bits_per_pixel == 32 && !layout.most_significant_first &&
           layout.palette.empty() && layout.red_mask == 0xFF0000 && layout.green_mask == 0xFF00 &&
           layout.blue_mask == 0xFF;
}

void convert_screen_pixels(const ScreenPixelLayout& layout, const unsigned char* from,
                           std::size_t from_stride, unsigned char* to, int width, int height) {
    const int bytes = layout.bits_per_pixel / 8;
    const auto w = static_cast<std::size_t>(width);
    if (is_shot_pixel_layout(layout)) {
        // Only the unused byte to set: the common screen costs a plain copy.
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = from + y * from_stride;
            unsigned char* d = to + y * w * 4;
            std::memcpy(d, s, w * 4);
            // The copied fourth byte holds whatever the server sent, so it is made opaque
            // afterwards.
            for (std::size_t x = 0; x < w; ++x) {
                d[x * 4 + 3] = 0xFF;
            }
        }
        return;
    }
    if (!layout.palette.empty()) {
        const std::vector<std::uint32_t>& palette = layout.palette;
        for (int y = 0; y < height; ++y) {
            const unsigned char* s = from + y * from_stride;
            unsigned char* d = to + y * w * 4;
            for (std::size_t x = 0; x < w; ++x, s += bytes, d += 4) {
                std::uint32_t index = read_pixel(s, bytes, layout.most_significant_first);
                // A value past the colour map's end shows black.
                std::uint32_t rgb = index < palette.size() ? palette[index] : 0;
                // The palette entry is 0xRRGGBB, so its lowest byte is blue and goes first.
                d[0] = rgb & 0xFF;
                d[1] = (rgb >> 8) & 0xFF;
                d[2] = (rgb >> 16) & 0xFF;
                d[3] = 0xFF;
            }
        }
        return;
    }
    const Channel red(layout.red_mask);
    const Channel green(layout.green_mask);
    const Channel blue(layout.blue_mask);
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = from + y * from_stride;
        unsigned char* d = to + y * w * 4;
        for (std::size_t x = 0; x < w; ++x, s += bytes, d += 4) {
            std::uint32_t pixel = read_pixel(s, bytes, layout.most_significant_first);
            d[0] = blue.of(pixel);
            d[1] = green.of(pixel);
            d[2] = red.of(pixel);
            d[3] = 0xFF;
        }
    }
}
