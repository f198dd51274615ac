#pragma once
// An overlay: a borderless top-level window above every other window, the window manager
// having no hand in it (see the flags the runtime gives it).

class QWidget;

// Shows the window above every other, with the keys to itself alone. Until the program
// hides it, it stays up: should another program unmap or destroy its X window, it is put
// back at once.
void show_overlay(QWidget* window);

// Puts the window's X window up at once, where the window is placed and above every
// other, for Qt to show right after: Qt asks the server several questions before its own
// map, and each waits for the server.
void map_overlay_now(QWidget* window);
