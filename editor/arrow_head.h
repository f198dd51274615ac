#pragma once
// The filled head of an arrow and the two angle routines it is worked out with.

#include <cstdint>

#include "platform/runtime/descriptions.h"

// Draws on the canvas the head of an arrow whose shaft runs from (start_x, start_y) to
// (start_x + dx, start_y + dy); its size follows the editor's line width, its colour the
// editor's chosen colour. Leaves the canvas with a solid brush of that colour and pen
// width 3.
void draw_arrow_head(ControlRef canvas, int start_x, int start_y, int dx, int dy);

// The side length of the head for a line width: 30 / 9 of it, truncated.
int arrow_side_length(int line_width);
// Tip, corner 1 and corner 2 (x, y each) of the head of a side length on the shaft.
void arrow_head_points(int start_x, int start_y, int dx, int dy, int side, std::int32_t points[6]);

// In [-pi/2, pi/2] and [0, pi]; at the ends of [-1, 1] they give fixed values.
double arc_sine(double x);
double arc_cosine(double x);
