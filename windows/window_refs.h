#pragma once
// The program's windows and their controls, by name.

#include "platform/descriptions.h"

const WindowDescription* main_window_description();
const WindowDescription* options_window_description();

inline constexpr WindowRef MainWindow{&main_window_description, "MainWindow"};
inline constexpr WindowRef OptionsWindow{&options_window_description, "OptionsWindow"};

namespace main_window {
inline constexpr ControlRef 按钮_截取窗口{"MainWindow", "按钮_截取窗口"};
inline constexpr ControlRef 按钮_截取全屏{"MainWindow", "按钮_截取全屏"};
inline constexpr ControlRef 按钮_截取区域{"MainWindow", "按钮_截取区域"};
inline constexpr ControlRef 按钮_放大{"MainWindow", "按钮_放大"};
inline constexpr ControlRef 按钮_编辑{"MainWindow", "按钮_编辑"};
inline constexpr ControlRef 按钮_清除{"MainWindow", "按钮_清除"};
inline constexpr ControlRef 按钮_保存{"MainWindow", "按钮_保存"};
inline constexpr ControlRef 按钮_打印{"MainWindow", "按钮_打印"};
inline constexpr ControlRef 按钮_设置{"MainWindow", "按钮_设置"};
inline constexpr ControlRef 按钮_关于{"MainWindow", "按钮_关于"};
inline constexpr ControlRef 按钮_退出{"MainWindow", "按钮_退出"};
inline constexpr ControlRef 截图效果图片框{"MainWindow", "截图效果图片框"};
inline constexpr ControlRef 标签2{"MainWindow", "标签2"};
inline constexpr ControlRef 编辑框1{"MainWindow", "编辑框1"};
inline constexpr ControlRef 输入设备1{"MainWindow", "输入设备1"};
inline constexpr ControlRef 气球提示框1{"MainWindow", "气球提示框1"};
inline constexpr ControlRef 通用对话框1{"MainWindow", "通用对话框1"};
inline constexpr ControlRef 打印机1{"MainWindow", "打印机1"};
}  // namespace main_window

namespace options_window {
inline constexpr ControlRef 选择框1{"OptionsWindow", "选择框1"};
inline constexpr ControlRef 选择框2{"OptionsWindow", "选择框2"};
}  // namespace options_window
