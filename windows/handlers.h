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
// captures
void on_capture_full_screen_click();
