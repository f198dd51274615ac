/*
 * Checks the arrow-head geometry used by the editor. It covers the arc sine and arc cosine, the
 * head's side length taken from the line width, and the tip and two corner points computed from a
 * start point and a shaft. It also covers the filled head drawn on the relay canvas. The point
 * cases include exchanged and unexchanged sines and cosines, a zero-length shaft and a zero side.
 */
#include "editor/arrow_head.h"

#include <array>

#include "editor_fixture.h"
#include "support/case_names.h"

TEST(ArcSineCosine, GiveFixedValuesAtTheEndsOfTheirDomain) {
    // Exactly these doubles, not pi / 2 and pi to full precision.
    for (double x : {1.0, 0.99999995}) {
        EXPECT_EQ(arc_sine(x), 1.57079632675) << x;
        EXPECT_EQ(arc_sine(-x), -1.57079632675) << x;
        EXPECT_EQ(arc_cosine(x), 0) << x;
        EXPECT_EQ(arc_cosine(-x), 3.1415926535) << x;
    }
    EXPECT_EQ(arc_sine(0), 0);
    // At zero the sine is exactly 0, but the cosine is pi / 2 to full double precision, unlike the
    // fixed values at the ends.
    EXPECT_EQ(arc_cosine(0), 1.5707963267948966);
}

TEST(ArcSineCosine, GiveTheAngleInBetween) {
    EXPECT_NEAR(arc_sine(0.5), 0.5235987756, 1e-10);
    EXPECT_NEAR(arc_cosine(0.5), 1.0471975512, 1e-10);
    EXPECT_NEAR(arc_sine(-0.8), -0.9272952180, 1e-10);
    EXPECT_NEAR(arc_cosine(-0.6), 2.2142974356, 1e-10);
}

// The expected values are width * 10 / 3 truncated: width 5 gives 50 / 3 = 16.67, kept as 16.
TEST(ArrowSideLength, ThirtyNinthsOfTheLineWidthTruncated) {
    const int expected[] = {0, 3, 6, 10, 13, 16, 20, 23, 26, 30, 33, 36, 40};
    for (int width = 0; width <= 12; ++width) {
        EXPECT_EQ(arrow_side_length(width), expected[width]) << width;
    }
}

struct HeadCase {
    int dx, dy, side;
    std::array<int, 6> points;
};

void PrintTo(const HeadCase& c, std::ostream* out) {
    *out << "shaft " << c.dx << "," << c.dy << " side " << c.side;
}

class ArrowHeadPointsTest : public ::testing::TestWithParam<HeadCase> {};

// The first pair is the tip, the start plus the shaft: 100 + 60, 100 + 80 gives 160,180 in the
// first case. The next two pairs are the corners.
TEST_P(ArrowHeadPointsTest, TipAndCornersFromStartOneHundredOneHundred) {
    const HeadCase& c = GetParam();
    std::int32_t points[6] = {};
    arrow_head_points(100, 100, c.dx, c.dy, c.side, points);
    EXPECT_EQ(
        (std::array<int, 6>{points[0], points[1], points[2], points[3], points[4], points[5]}),
        c.points);
}

// Sides 10, 3 and 16 are arrow_side_length at widths 3, 1 and 5.
INSTANTIATE_TEST_SUITE_P(
    Shafts, ArrowHeadPointsTest,
    ::testing::Values(
        // both exchanged, at line widths 3, 1 and 5
        HeadCase{60, 80, 10, {160, 180, 151, 176, 159, 170}},
        HeadCase{60, 80, 3, {160, 180, 157, 179, 160, 177}},
        HeadCase{60, 80, 16, {160, 180, 145, 174, 158, 164}},
        // the end values of both routines, sines or cosines exchanged alone, no exchange
        HeadCase{100, 0, 10, {200, 100, 191, 105, 191, 95}},
        HeadCase{-100, 0, 10, {0, 100, 9, 95, 9, 105}},
        HeadCase{0, -50, 10, {100, 50, 105, 59, 95, 59}},
        HeadCase{0, 50, 10, {100, 150, 95, 141, 105, 141}},
        HeadCase{-30, 40, 10, {70, 140, 71, 130, 79, 136}},
        HeadCase{40, -30, 10, {140, 70, 136, 79, 130, 71}},
        HeadCase{-45, -20, 10, {55, 80, 65, 79, 61, 88}},
        // no length: a flat head; no side: all on the tip
        HeadCase{0, 0, 10, {100, 100, 105, 95, 95, 105}},
        HeadCase{60, 80, 0, {160, 180, 160, 180, 160, 180}}),
    numbered_cases);

using ArrowHeadTest = EditorTest;

TEST_F(ArrowHeadTest, DrawsAFilledHeadInTheChosenColourAndLeavesTheCanvasSettings) {
    start_with_shot(uniform(600, 400, grey));
    in_editor([&] {
        choose_colour(0x0000FF00);
        write_control_property(编辑框1, content, "5");  // side 16
        write_control_property(画板_中转, pen_colour, 0x0000FF00);
        draw_arrow_head(画板_中转, 100, 100, 60, 80);
        // After the head is drawn, the canvas holds a solid brush in the pen's colour and a pen
        // width of 3, though the box holds 5.
        EXPECT_EQ(read_control_property(画板_中转, brush_type), 1);
        EXPECT_EQ(read_control_property(画板_中转, brush_colour), 0x0000FF00);
        EXPECT_EQ(read_control_property(画板_中转, pen_width), 3);
        QImage drawn = canvas_get_picture(画板_中转).image();
        // inside the triangle 160,180 / 145,174 / 158,164, and just beyond its tip
        EXPECT_EQ(pixel(drawn, 155, 174), 0x0000FF00);
        EXPECT_NE(pixel(drawn, 165, 186), 0x0000FF00);
        EXPECT_NE(pixel(drawn, 140, 160), 0x0000FF00);
    });
}
