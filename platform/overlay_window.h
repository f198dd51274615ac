#pragma once
// An overlay: a borderless top-level window above every other window, the window manager
// having no hand in it (see the flags the runtime gives it).

class QWidget;

// Shows the window above every other, with the keys to itself alone. Until the program
// hides it, it stays up: should another program unmap or destroy its X window, it is put
// back at once.
void show_overlay(QWidget* window);
