/*
 * Runs a seeded random mix of copies and drawings over three canvases of one window, and after
 * every step compares each canvas with the picture it is expected to hold. A copy sets the
 * target's expectation to the source's. A drawing takes the target's new picture as its
 * expectation, so only a change leaking into another canvas or a stale copy can fail.
 */
#include <random>

#include "platform/runtime/canvas.h"
#include "support/app_fixture.h"

namespace {

// Built once, on the first call. Only "a" is shown, so copies also run to and between hidden
// canvases.
const WindowDescription* three_canvases() {
    static const WindowDescription d = [] {
        WindowDescription w{.name = "CanvasCopyWindow", .width = 400, .height = 300};
        for (const char* name : {"a", "b", "c"}) {
            w.controls.push_back({.name = name,
                                  .kind = ControlKind::canvas,
                                  .width = 240,
                                  .height = 160,
                                  .shown = name[0] == 'a',
                                  .background_colour = 0x00C0C0C0});
        }
        return w;
    }();
    return &d;
}

constexpr WindowRef CanvasCopyWindow{&three_canvases, "CanvasCopyWindow"};
const ControlRef canvases[] = {CanvasCopyWindow.control("a"), CanvasCopyWindow.control("b"),
                               CanvasCopyWindow.control("c")};

QImage shown(ControlRef canvas) {
    return canvas_get_picture(canvas).image();
}

}  // namespace

using CanvasCopyTest = AppTest;

// Whole copies move only what changed since an earlier copy between the same canvases;
// after any mix of drawing and copying, each canvas must still show exactly what a
// plain full copy would have left, and drawing on one must never show on another.
TEST_F(CanvasCopyTest, EveryCanvasStaysItsOwnPictureThroughDrawingAndCopying) {
    load_window(CanvasCopyWindow, no_parent, false);
    // A picture that differs at every pixel, so a copy that shifts, crops or skips part of the
    // canvas shows in the comparison.
    write_control_property(canvases[0], background_picture,
                           ShotBytes::from_image(patterned_picture(240, 160)));
    // A fixed seed makes a failure happen at the same step on every run.
    std::mt19937 random(7);
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    QImage expected[3];
    for (int i = 0; i < 3; ++i) {
        expected[i] = shown(canvases[i]);
    }
    for (int step = 0; step < 400; ++step) {
        int target = between(0, 2);
        ControlRef canvas = canvases[target];
        // Values 0 and 1 copy, a third of the steps. Values 2 to 5 draw a line, an ellipse, a
        // rectangle or a polygon.
        int op = between(0, 5);
        if (op <= 1) {
            // The source may equal the target: a copy of a canvas onto itself.
            int source = between(0, 2);
            canvas_copy(canvases[source], canvas);
            expected[target] = expected[source];
        } else {
            write_control_property(canvas, pen_width, between(1, 12));
            write_control_property(canvas, pen_colour, between(0, 0xFFFFFF));
            write_control_property(canvas, brush_type, between(0, 1));
            write_control_property(canvas, brush_colour, between(0, 0xFFFFFF));
            // The ends reach 40 px beyond every edge, so shapes are also clipped.
            int x1 = between(-40, 280), y1 = between(-40, 200);
            int x2 = between(-40, 280), y2 = between(-40, 200);
            if (op == 2) {
                canvas_draw_line(canvas, x1, y1, x2, y2);
            } else if (op == 3) {
                canvas_draw_ellipse(canvas, x1, y1, x2, y2);
            } else if (op == 4) {
                canvas_draw_rectangle(canvas, x1, y1, x2, y2);
            } else {
                int points[] = {x1, y1, x2, y2, between(0, 240), between(0, 160)};
                canvas_draw_polygon(canvas, points, 3);
            }
            expected[target] = shown(canvas);
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(shown(canvases[i]), expected[i]) << "step " << step << " canvas " << i;
        }
    }
}
