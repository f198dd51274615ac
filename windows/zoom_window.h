#pragma once
// The zoom window and its controls, by name: each name is written here once, and
// the description in zoom_window.cpp takes it from here.

#include "platform/runtime/descriptions.h"

const WindowDescription* zoom_window_description();
inline constexpr WindowRef ZoomWindow{&zoom_window_description, "ZoomWindow"};

namespace zoom_window {
inline constexpr ControlRef 透明标签1 = ZoomWindow.control("透明标签1");
inline constexpr ControlRef 透明标签2 = ZoomWindow.control("透明标签2");
inline constexpr ControlRef 图片框1 = ZoomWindow.control("图片框1");
}  // namespace zoom_window
