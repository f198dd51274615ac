#pragma once
// The program's windows and their controls, by name.

#include "platform/runtime/descriptions.h"

const WindowDescription* main_window_description();
const WindowDescription* options_window_description();
const WindowDescription* region_window_description();
const WindowDescription* pick_frame_window_description();
const WindowDescription* editor_window_description();
const WindowDescription* zoom_window_description();

inline constexpr WindowRef MainWindow{&main_window_description, "MainWindow"};
inline constexpr WindowRef OptionsWindow{&options_window_description, "OptionsWindow"};
inline constexpr WindowRef RegionWindow{&region_window_description, "RegionWindow"};
inline constexpr WindowRef PickFrameWindow{&pick_frame_window_description, "PickFrameWindow"};
inline constexpr WindowRef EditorWindow{&editor_window_description, "EditorWindow"};
inline constexpr WindowRef ZoomWindow{&zoom_window_description, "ZoomWindow"};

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

namespace region_window {
inline constexpr ControlRef 画板{"RegionWindow", "画板"};
inline constexpr ControlRef 后台画板{"RegionWindow", "后台画板"};
}  // namespace region_window

namespace pick_frame_window {
inline constexpr ControlRef 画板1{"PickFrameWindow", "画板1"};
inline constexpr ControlRef 标签1{"PickFrameWindow", "标签1"};
inline constexpr ControlRef 标签2{"PickFrameWindow", "标签2"};
inline constexpr ControlRef 标签3{"PickFrameWindow", "标签3"};
inline constexpr ControlRef 标签4{"PickFrameWindow", "标签4"};
}  // namespace pick_frame_window

namespace editor_window {
inline constexpr ControlRef 标签1{"EditorWindow", "标签1"};
inline constexpr ControlRef 标签2{"EditorWindow", "标签2"};
inline constexpr ControlRef 标签3{"EditorWindow", "标签3"};
inline constexpr ControlRef 标签4{"EditorWindow", "标签4"};
inline constexpr ControlRef 标签5{"EditorWindow", "标签5"};
inline constexpr ControlRef 标签6{"EditorWindow", "标签6"};
inline constexpr ControlRef 标签7{"EditorWindow", "标签7"};
inline constexpr ControlRef 标签8{"EditorWindow", "标签8"};
inline constexpr ControlRef 编辑框1{"EditorWindow", "编辑框1"};
inline constexpr ControlRef 编辑框2{"EditorWindow", "编辑框2"};
inline constexpr ControlRef 颜色选择钮1{"EditorWindow", "颜色选择钮1"};
inline constexpr ControlRef 高级字体选择框1{"EditorWindow", "高级字体选择框1"};
inline constexpr ControlRef 超级按钮3{"EditorWindow", "超级按钮3"};
inline constexpr ControlRef 外形框1{"EditorWindow", "外形框1"};
inline constexpr ControlRef 画板_前台{"EditorWindow", "画板_前台"};
inline constexpr ControlRef 画板_中转{"EditorWindow", "画板_中转"};
inline constexpr ControlRef 画板_缓存{"EditorWindow", "画板_缓存"};
inline constexpr ControlRef 文字框{"EditorWindow", "文字框"};
inline constexpr ControlRef 标签_测量{"EditorWindow", "标签_测量"};
inline constexpr ControlRef 画板2{"EditorWindow", "画板2"};
}  // namespace editor_window

namespace zoom_window {
inline constexpr ControlRef 透明标签1{"ZoomWindow", "透明标签1"};
inline constexpr ControlRef 透明标签2{"ZoomWindow", "透明标签2"};
inline constexpr ControlRef 图片框1{"ZoomWindow", "图片框1"};
}  // namespace zoom_window
