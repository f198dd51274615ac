/*
 * Declares the getter for the editor window's description and names each of its controls as a
 * compile-time ControlRef in editor_window. Each ref comes from EditorWindow.control with the name
 * as written. Handlers and tests reach a control through these refs instead of spelling its name
 * again.
 */
#pragma once
// The editor window and its controls, by name: each name is written here once, and
// the description in editor_window.cpp takes it from here.

#include "platform/runtime/descriptions.h"

const WindowDescription* editor_window_description();
// Holds the getter's address rather than the description, so the description is built only when
// the getter is first called.
inline constexpr WindowRef EditorWindow{&editor_window_description, "EditorWindow"};

namespace editor_window {
inline constexpr ControlRef 标签1 = EditorWindow.control("标签1");
inline constexpr ControlRef 标签2 = EditorWindow.control("标签2");
inline constexpr ControlRef 标签3 = EditorWindow.control("标签3");
inline constexpr ControlRef 标签4 = EditorWindow.control("标签4");
inline constexpr ControlRef 标签5 = EditorWindow.control("标签5");
inline constexpr ControlRef 标签6 = EditorWindow.control("标签6");
inline constexpr ControlRef 标签7 = EditorWindow.control("标签7");
inline constexpr ControlRef 标签8 = EditorWindow.control("标签8");
inline constexpr ControlRef 编辑框1 = EditorWindow.control("编辑框1");
inline constexpr ControlRef 编辑框2 = EditorWindow.control("编辑框2");
inline constexpr ControlRef 颜色选择钮1 = EditorWindow.control("颜色选择钮1");
inline constexpr ControlRef 高级字体选择框1 = EditorWindow.control("高级字体选择框1");
inline constexpr ControlRef 超级按钮3 = EditorWindow.control("超级按钮3");
inline constexpr ControlRef 外形框1 = EditorWindow.control("外形框1");
inline constexpr ControlRef 画板_前台 = EditorWindow.control("画板_前台");
inline constexpr ControlRef 画板_中转 = EditorWindow.control("画板_中转");
inline constexpr ControlRef 画板_缓存 = EditorWindow.control("画板_缓存");
inline constexpr ControlRef 文字框 = EditorWindow.control("文字框");
inline constexpr ControlRef 标签_测量 = EditorWindow.control("标签_测量");
inline constexpr ControlRef 画板2 = EditorWindow.control("画板2");
}  // namespace editor_window
