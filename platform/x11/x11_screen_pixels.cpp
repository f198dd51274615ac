/*
 * Reads how the server sends the screen's pixels from the connection's set-up and the root visual,
 * and for indexed visuals fills the palette from the default colour map. read_screen_pixels ends
 * by running screen_pixel_problem, so a result with an empty problem can be passed to
 * convert_screen_pixels.
 */
#include "platform/x11/x11_screen_pixels.h"

#include <algorithm>
#include <vector>

#include "platform/x11/xcb_reply.h"

std::size_t X11ScreenPixels::row_bytes(int width) const {
    const std::size_t bits = static_cast<std::size_t>(width) * layout.bits_per_pixel;
    const auto pad = static_cast<std::size_t>(scanline_pad);
    // Rounds the row's bits up to the pad, then turns them into bytes: 3 pixels of 24 bits are 72
    // bits, padded to 96, so 12 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

X11ScreenPixels read_screen_pixels(xcb_connection_t* c, const xcb_screen_t* screen) {
    X11ScreenPixels pixels;
    const xcb_setup_t* setup = xcb_get_setup(c);
    pixels.layout.most_significant_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    // Zero marks that no pixmap format matches the root depth; when several match, the last one is
    // kept.
    pixels.layout.bits_per_pixel = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) {
            pixels.layout.bits_per_pixel = f.data->bits_per_pixel;
            pixels.scanline_pad = f.data->scanline_pad;
        }
    }
    const xcb_visualtype_t* visual = nullptr;
    // The outer loop stops at the first depth whose visuals hold the root visual.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && visual == nullptr;
         xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
        }
    }
    if (visual == nullptr || pixels.layout.bits_per_pixel == 0) {
        pixels.problem = "the X server does not describe its screen's pixels";
        return pixels;
    }
    // Direct colour passes each colour through the colour map as well; servers fill it
    // with an even ramp unless a program changes it, so the masks are taken as they are.
    pixels.indexed = visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                     visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR;
    pixels.colour_map_size = visual->colormap_entries;
    // Only indexed visuals read the colour map; true and direct colour take their masks from the
    // visual.
    if (pixels.indexed) {
        read_colour_map(c, screen, &pixels);
    } else {
        pixels.layout.red_mask = visual->red_mask;
        pixels.layout.green_mask = visual->green_mask;
        pixels.layout.blue_mask = visual->blue_mask;
    }
    pixels.problem = screen_pixel_problem(pixels.layout);
    return pixels;
}

void read_colour_map(xcb_connection_t* c, const xcb_screen_t* screen, X11ScreenPixels* pixels) {
    // With no entries the palette stays empty and the layout keeps its default masks.
    if (pixels->colour_map_size <= 0) {
        return;
    }
    // No indexed visual has more than 4096 colours in practice; 65536 bounds the request.
    std::vector<uint32_t> values(std::min(pixels->colour_map_size, 65536));
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<uint32_t>(i);
    }
    Reply<xcb_query_colors_reply_t> reply(xcb_query_colors_reply(
        c,
        xcb_query_colors(c, screen->default_colormap, static_cast<uint32_t>(values.size()),
                         values.data()),
        nullptr));
    std::vector<std::uint32_t>& palette = pixels->layout.palette;
    // The palette is zeroed first, so a failed query leaves every entry black, and a reply with
    // fewer colours leaves the rest black.
    palette.assign(values.size(), 0);
    if (!reply) {
        return;
    }
    const xcb_rgb_t* colours = xcb_query_colors_colors(reply.get());
    const int count = xcb_query_colors_colors_length(reply.get());
    // The map holds 16 bits a colour.
    auto to_8_bits = [](uint16_t v) { return static_cast<std::uint32_t>((v + 128) / 257); };
    // Each 16-bit value is rounded to the nearest 8-bit step: 65535 gives 65663 / 257 = 255. The
    // loop stops at the shorter of the reply and the palette.
    for (int i = 0; i < count && i < static_cast<int>(palette.size()); ++i) {
        palette[i] = to_8_bits(colours[i].red) << 16 | to_8_bits(colours[i].green) << 8 |
                     to_8_bits(colours[i].blue);
    }
}
