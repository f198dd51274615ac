#pragma once
// An overlay: a borderless top-level window above every other window, the window manager
// having no hand in it (see the flags the runtime gives it).

#include <QRect>
#include <QRegion>

class QWidget;

// Shows the window above every other, with the keys to itself alone. Until the program
// hides it, it stays up: should another program unmap or destroy its X window, it is put
// back at once.
void show_overlay(QWidget* window);

// Puts the window's X window up at once, where the window is placed and above every
// other, for Qt to show right after: Qt asks the server several questions before its own
// map, and each waits for the server.
void map_overlay_now(QWidget* window, const QRect& device);

// A window that shows the screen pixel for pixel goes exactly where it is told, in device
// pixels: Qt would place it in logical pixels, which at a fractional scale miss most
// device pixels. Qt's own geometry covers it.
void place_screen_window(QWidget* window, const QRect& device);
// The pointer's place on the screen in device pixels as the X server last told it while
// an overlay was up; false when it has not told it.
bool pointer_position(QPoint* device);

// What of such a window shows and takes the pointer, in device pixels; the rest is cut
// away.
void set_screen_window_mask(QWidget* window, const QRegion& device);
