#pragma once
// The handlers' commands for the common dialog and the printer control.

#include <string>

#include "platform/runtime/descriptions.h"
#include "platform/runtime/service_result.h"

// Shows the dialog that the control's `dialog_kind` names (1: save a file) with its
// `filter` and the name already in `file_name`, and waits for it. Afterwards `file_name`
// holds the full path the user chose, or "" when the dialog was cancelled.
void open_common_dialog(ControlRef dialog);

// Picture bytes as a number that the printer takes; 0 when they hold no picture.
int load_picture(const ShotBytes& bytes);
void release_picture(int picture);

// The printer keeps what is drawn on its page until the job command sends the page.
void printer_draw_picture(ControlRef printer, int picture, int left, int top, int width, int height,
                          int mode);
// With `send`, the page drawn so far goes to the printer as one job; either way a new page
// starts. The further values select nothing here. Fails, saying why, when the job could not
// go out; with nothing drawn or nothing sent there is nothing to fail.
ServiceResult printer_job_command(ControlRef printer, bool send, bool, int, int);
