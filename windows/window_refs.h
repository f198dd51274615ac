#pragma once
// The program's windows and their controls, by name.

#include "windows/editor_window.h"
#include "windows/main_window.h"
#include "windows/options_window.h"
#include "windows/pick_frame_window.h"
#include "windows/region_window.h"
#include "windows/zoom_window.h"
