#pragma once
// The X11 desktop: the Desktop interface on the X server, put together from the screen
// grabber, window tree, input device, window-manager hints and clipboard owner beside it.
#include <memory>

#include "platform/runtime/desktop.h"

// The desktop of the X server the program runs on. Needs a QApplication on xcb; on
// another Qt platform the screen is grabbed through Qt and the input device is silent.
std::unique_ptr<Desktop> make_x11_desktop();
