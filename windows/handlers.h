/*
 * Declares the free functions that the window descriptions bind to events, grouped by the window
 * or task that uses them. Each parameter list follows the event it serves. Clicks, creation, close
 * requests, content changes and choices take nothing. Pointer presses, moves, releases and double
 * clicks take x, y and a key state. The input device's button takes a code and a state, and a key
 * press takes a key code and a key state.
 */
#pragma once
// The handlers that the window descriptions bind to events; each subsystem defines its own.

// main window (shell)
void on_main_window_created();
void on_main_window_closing();
void on_exit_click();
void on_clear_click();
void on_about_click();

// options window (shell)
void on_settings_click();
void on_options_window_created();
void on_hide_option_click();
void on_sound_option_click();

// full-screen capture
void on_capture_full_screen_click();

// region capture
void on_capture_region_click();
void on_region_window_created();
void on_region_canvas_mouse_down(int x, int y, int key_state);
void on_region_canvas_mouse_move(int x, int y, int key_state);
void on_region_canvas_mouse_up(int x, int y, int key_state);

// window pick
void on_capture_window_click();
void on_pick_frame_window_created();
void on_input_device_tick();
void on_input_device_button(int code, int state);

// editor
void on_edit_click();
void on_editor_window_created();
void on_editor_window_closing();
void on_finish_button_click();
void on_text_tool_mouse_down(int x, int y, int key_state);
void on_ellipse_tool_mouse_down(int x, int y, int key_state);
void on_rectangle_tool_mouse_down(int x, int y, int key_state);
void on_arrow_tool_mouse_down(int x, int y, int key_state);
void on_front_canvas_mouse_down(int x, int y, int key_state);
void on_front_canvas_mouse_move(int x, int y, int key_state);
void on_front_canvas_mouse_up(int x, int y, int key_state);
void on_line_width_changed();
void on_text_box_key_down(int key_code, int key_state);
void on_text_box_changed();
void on_colour_chosen();
void on_font_chosen();
void on_font_size_changed();

// saving, printing and the zoom window
void save_shot();
void on_print_click();
void on_zoom_click();
void on_shot_picture_double_click(int x, int y, int key_state);
void on_zoom_window_created();
// The close label acts on a release and the save label on a press; the zoom window tests check
// that split.
void on_close_label_mouse_up(int x, int y, int key_state);
void on_save_label_mouse_down(int x, int y, int key_state);
void on_close_label_mouse_move(int x, int y, int key_state);
void on_save_label_mouse_move(int x, int y, int key_state);
