/*
 * Declares the getter for the main window's description and names each of its controls as a
 * compile-time ControlRef in main_window. MainWindow pairs the getter's address with the window
 * name, so the description is built only when first asked for. Tests and handlers reach controls
 * through these refs.
 */
#pragma once
// The main window and its controls, by name: each name is written here once, and
// the description in main_window.cpp takes it from here.

#include "platform/runtime/descriptions.h"

const WindowDescription* main_window_description();
inline constexpr WindowRef MainWindow{&main_window_description, "MainWindow"};

namespace main_window {
inline constexpr ControlRef 按钮_截取窗口 = MainWindow.control("按钮_截取窗口");
inline constexpr ControlRef 按钮_截取全屏 = MainWindow.control("按钮_截取全屏");
inline constexpr ControlRef 按钮_截取区域 = MainWindow.control("按钮_截取区域");
inline constexpr ControlRef 按钮_放大 = MainWindow.control("按钮_放大");
inline constexpr ControlRef 按钮_编辑 = MainWindow.control("按钮_编辑");
inline constexpr ControlRef 按钮_清除 = MainWindow.control("按钮_清除");
inline constexpr ControlRef 按钮_保存 = MainWindow.control("按钮_保存");
inline constexpr ControlRef 按钮_打印 = MainWindow.control("按钮_打印");
inline constexpr ControlRef 按钮_设置 = MainWindow.control("按钮_设置");
inline constexpr ControlRef 按钮_关于 = MainWindow.control("按钮_关于");
inline constexpr ControlRef 按钮_退出 = MainWindow.control("按钮_退出");
// The preview picture box, whose picture property tests read and write.
inline constexpr ControlRef 截图效果图片框 = MainWindow.control("截图效果图片框");
inline constexpr ControlRef 标签2 = MainWindow.control("标签2");
inline constexpr ControlRef 编辑框1 = MainWindow.control("编辑框1");
inline constexpr ControlRef 输入设备1 = MainWindow.control("输入设备1");
inline constexpr ControlRef 气球提示框1 = MainWindow.control("气球提示框1");
inline constexpr ControlRef 通用对话框1 = MainWindow.control("通用对话框1");
inline constexpr ControlRef 打印机1 = MainWindow.control("打印机1");
}  // namespace main_window
