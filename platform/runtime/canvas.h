#pragma once
// Drawing on a canvas: a retained picture in two layers, the background picture and what
// is drawn over it. Coordinates are the canvas's own pixels.

#include <string>

#include "platform/runtime/descriptions.h"

void canvas_clear(ControlRef canvas);
void canvas_draw_line(ControlRef canvas, int x1, int y1, int x2, int y2);
void canvas_draw_rectangle(ControlRef canvas, int x1, int y1, int x2, int y2);
void canvas_draw_ellipse(ControlRef canvas, int x1, int y1, int x2, int y2);
void canvas_draw_polygon(ControlRef canvas, const int* points, int count);
void canvas_write_text_at(ControlRef canvas, int x, int y, const std::string& text);
int canvas_text_width(ControlRef canvas, const std::string& text);
// What the whole source shows, onto the target at (0, 0).
void canvas_copy(ControlRef source, ControlRef target);
// What the area of the source shows, onto the target at the given point.
void canvas_copy(ControlRef source, int left, int top, int width, int height, ControlRef target,
                 int target_x = 0, int target_y = 0);
// What the canvas shows, background and drawing, at its own size.
ShotBytes canvas_get_picture(ControlRef canvas);
