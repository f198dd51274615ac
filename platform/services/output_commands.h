#pragma once
// Runtime commands of the common dialog, of picture files and of the printer control.

#include <string>

#include "platform/runtime/descriptions.h"

// Shows the dialog that the control's `dialog_kind` names (1: save a file) with its
// `filter` and the name already in `file_name`, and waits for it. Afterwards `file_name`
// holds the full path the user chose, or "" when the dialog was cancelled.
void open_common_dialog(ControlRef dialog);

// A picture file, whatever its name says, as a number that the printer takes; 0 when the
// file holds no picture.
int load_picture_file(const std::string& path);
// The same for picture bytes held in memory.
int load_picture(const ShotBytes& bytes);
void release_picture(int picture);

// The printer keeps what is drawn on its page until the job command sends the page.
void printer_draw_picture(ControlRef printer, int picture, int left, int top, int width, int height,
                          int mode);
// With `send`, the page drawn so far goes to the printer as one job; either way a new page
// starts. The further values select nothing here.
void printer_job_command(ControlRef printer, bool send, bool, int, int);
