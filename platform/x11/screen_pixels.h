#pragma once
// The pixels of an X screen as the server sends them, and their conversion into the
// shots' pixels. Plain code without X11 or Qt: what the server's visual says is passed in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ScreenPixelLayout {
    int bits_per_pixel = 32;              // 8, 16, 24 or 32
    bool most_significant_first = false;  // the server's image byte order
    // Where each colour sits in a pixel value (true and direct colour).
    std::uint32_t red_mask = 0xFF0000;
    std::uint32_t green_mask = 0xFF00;
    std::uint32_t blue_mask = 0xFF;
    // Indexed colour: the colour of each pixel value as 0xRRGGBB; the masks are unused.
    std::vector<std::uint32_t> palette;
};

// Why pixels of this layout cannot be converted, in words for the user; "" when they can.
std::string screen_pixel_problem(const ScreenPixelLayout& layout);

// True when the server's pixels already are the shots' pixels (B, G, R and one unused
// byte, in this order), so a grab can be used as it comes.
bool is_shot_pixel_layout(const ScreenPixelLayout& layout);

// Converts width x height pixels, rows `from_stride` bytes apart, into the shots' opaque
// pixels (B, G, R, 255), rows width * 4 bytes apart. Each colour of n bits is scaled to
// 8 bits to the nearest step, so the darkest and lightest values stay black and white.
// The layout must have no problem.
void convert_screen_pixels(const ScreenPixelLayout& layout, const unsigned char* from,
                           std::size_t from_stride, unsigned char* to, int width, int height);
