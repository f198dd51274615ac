// The arrow head: a triangle with its apex on the tip of the shaft and its other corners
// a side length behind it, on the backward shaft turned by the head angle either way.
// The corner directions come from arc_sine and arc_cosine, which fold their results into
// half a turn; the exchanges below put them back into the right quadrant.

#include "editor/arrow_head.h"

#include "platform/runtime/canvas.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "windows/window_refs.h"

using namespace props;

namespace {

// Thirty degrees as the single-precision number it has always been; the corners are
// placed with exactly this angle.
constexpr float head_angle = 0.5235988f;

// Half of 3.1415926535: the end values the routines give, a little short of pi / 2.
constexpr double arc_end = 1.57079632675;
constexpr double half_turn_end = 3.1415926535;

}  // namespace

double arc_sine(double x) {
    if (num::equal(x, -1)) {
        return -arc_end;
    }
    if (num::equal(x, 1)) {
        return arc_end;
    }
    return arc_tangent(x / square_root(-x * x + 1));
}

double arc_cosine(double x) {
    if (num::equal(x, -1)) {
        return half_turn_end;
    }
    if (num::equal(x, 1)) {
        return 0;
    }
    return arc_tangent(-x / square_root(-x * x + 1)) + arc_tangent(1) * 2;
}

int arrow_side_length(int line_width) {
    return num::truncate(line_width * 30.0 / 9.0);
}

void arrow_head_points(int start_x, int start_y, int dx, int dy, int side, std::int32_t points[6]) {
    double length = square_root(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // The unit vector from the tip back toward the start; none for a shaft of no length.
    double ux = 0;
    double uy = 0;
    if (absolute_value(length) > num::tolerance) {
        ux = -dx / length;
        uy = -dy / length;
    }
    const double a = head_angle;

    double sigma = arc_sine(uy);
    double s1 = 0;
    double s2 = 0;
    if (num::below(ux, 0)) {
        s1 = sine(sigma + a);
        s2 = sine(sigma - a);
    } else {
        s1 = sine(sigma - a);
        s2 = sine(sigma + a);
    }
    double gamma = arc_cosine(ux);
    double c1 = 0;
    double c2 = 0;
    if (num::below(uy, 0)) {
        c1 = cosine(gamma + a);
        c2 = cosine(gamma - a);
    } else {
        c1 = cosine(gamma - a);
        c2 = cosine(gamma + a);
    }

    points[0] = num::truncate(static_cast<double>(start_x) + dx);
    points[1] = num::truncate(static_cast<double>(start_y) + dy);
    points[2] = num::truncate(points[0] + round_number(side * c1));
    points[3] = num::truncate(points[1] + round_number(side * s1));
    points[4] = num::truncate(points[0] + round_number(side * c2));
    points[5] = num::truncate(points[1] + round_number(side * s2));
}

void draw_arrow_head(ControlRef canvas, int start_x, int start_y, int dx, int dy) {
    std::int32_t points[6] = {0, 0, 0, 0, 0, 0};
    int line_width = to_integer(read_control_property(editor_window::编辑框1, content));
    arrow_head_points(start_x, start_y, dx, dy, arrow_side_length(line_width), points);
    write_control_property(canvas, brush_type, 1);
    write_control_property(canvas, brush_colour,
                           read_control_property(editor_window::颜色选择钮1, chosen_colour));
    write_control_property(canvas, pen_width, 3);
    canvas_draw_polygon(canvas, points, 3);
}
