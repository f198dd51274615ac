/*
 * Converts coordinates, sizes, rectangles and regions between logical and device pixels at a given
 * ratio. Single values round to the nearest pixel, while the cover functions round outward (floor
 * at left and top, ceiling at right and bottom) so the result holds every touched pixel. A small
 * slack absorbs floating-point error in quotients.
 */
#include "platform/runtime/pixel_units.h"

#include <cmath>

namespace pixel_units {

namespace {

// Products like 3 x 1.5 are exact in binary; quotients like 1250 / 1.5 are not, and are
// taken as whole when they are within this of a whole number.
constexpr double slack = 1e-9;

// Halves go up: logical 3 at ratio 1.5 is 4.5 and becomes device 5.
int nearest(double v) {
    return static_cast<int>(std::floor(v + 0.5 + slack));
}
// The slack lets a quotient computed a hair below a whole number floor to it; up subtracts it for
// the opposite case.
int down(double v) {
    return static_cast<int>(std::floor(v + slack));
}
int up(double v) {
    return static_cast<int>(std::ceil(v - slack));
}
// A looser test, used only to find device-aligned logical pixels.
bool whole(double v) {
    return std::fabs(v - std::round(v)) < 1e-6;
}

}  // namespace

int to_device(int logical, double ratio) {
    return nearest(logical * ratio);
}

int to_logical(int device, double ratio) {
    return nearest(device / ratio);
}

QSize to_device(const QSize& logical, double ratio) {
    return {to_device(logical.width(), ratio), to_device(logical.height(), ratio)};
}

QSize to_logical(const QSize& device, double ratio) {
    return {to_logical(device.width(), ratio), to_logical(device.height(), ratio)};
}

// Width comes from the converted right edge, not the converted width. At 1.5, logical 0..1 becomes
// device 0..2 and logical 1..2 becomes 2..3, so the two still meet at 2.
QRect to_device(const QRect& logical, double ratio) {
    int left = to_device(logical.x(), ratio);
    int top = to_device(logical.y(), ratio);
    return {left, top, to_device(logical.x() + logical.width(), ratio) - left,
            to_device(logical.y() + logical.height(), ratio) - top};
}

// QRectF::right() is x plus width. Logical x 1, width 1 at 1.5 covers device 1 to 3.
QRect device_cover(const QRectF& logical, double ratio) {
    if (logical.isEmpty()) {
        return {};
    }
    int left = down(logical.left() * ratio);
    int top = down(logical.top() * ratio);
    return {left, top, up(logical.right() * ratio) - left, up(logical.bottom() * ratio) - top};
}

// The right edge is written as x plus width because QRect::right() is one less. Device x 1, width
// 2 at 1.5 covers logical 0 to 2.
QRect logical_cover(const QRect& device, double ratio) {
    if (device.isEmpty()) {
        return {};
    }
    int left = down(device.x() / ratio);
    int top = down(device.y() / ratio);
    return {left, top, up((device.x() + device.width()) / ratio) - left,
            up((device.y() + device.height()) / ratio) - top};
}

QRegion device_cover(const QRegion& logical, double ratio) {
    // Each rectangle is covered on its own and the results are united.
    if (ratio == 1.0) {
        return logical;
    }
    QRegion cover;
    for (const QRect& r : logical) {
        cover += device_cover(QRectF(r), ratio);
    }
    return cover;
}

QRegion logical_cover(const QRegion& device, double ratio) {
    if (ratio == 1.0) {
        return device;
    }
    QRegion cover;
    for (const QRect& r : device) {
        cover += logical_cover(r, ratio);
    }
    return cover;
}

QRect aligned_logical_cover(const QRect& device, double ratio) {
    // Device x 4 at 1.5 gives logical 2, and 2 × 1.5 = 3 is whole, so the left edge is 2. If no
    // aligned pixel lies within 100 steps, the unaligned value is kept.
    auto aligned_down = [ratio](int d) {
        int l = down(d / ratio);
        // A ratio from a scale factor is a fraction with a small denominator: the next
        // aligned pixel lies a few steps down at most.
        for (int step = 0; step < 100; ++step) {
            if (whole((l - step) * ratio)) {
                return l - step;
            }
        }
        return l;
    };
    int left = aligned_down(device.x());
    int top = aligned_down(device.y());
    // Only the left and top edges are aligned; the right and bottom edges take the outward
    // ceiling.
    return {left, top, up((device.x() + device.width()) / ratio) - left,
            up((device.y() + device.height()) / ratio) - top};
}

}  // namespace pixel_units
