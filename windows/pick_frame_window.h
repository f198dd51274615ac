#pragma once
// The pick frame window and its controls, by name: each name is written here once, and
// the description in pick_frame_window.cpp takes it from here.

#include "platform/runtime/descriptions.h"

const WindowDescription* pick_frame_window_description();
inline constexpr WindowRef PickFrameWindow{&pick_frame_window_description, "PickFrameWindow"};

namespace pick_frame_window {
inline constexpr ControlRef 画板1 = PickFrameWindow.control("画板1");
inline constexpr ControlRef 标签1 = PickFrameWindow.control("标签1");
inline constexpr ControlRef 标签2 = PickFrameWindow.control("标签2");
inline constexpr ControlRef 标签3 = PickFrameWindow.control("标签3");
inline constexpr ControlRef 标签4 = PickFrameWindow.control("标签4");
}  // namespace pick_frame_window
