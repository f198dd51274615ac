#pragma once
// The desktop's dialogs and its printer, on Qt.

#include <string>

#include "platform/runtime/service_result.h"
#include "platform/runtime/shot_bytes.h"

class QPrinter;

std::string ask_save_file_name_with_dialog(const std::string& filter, const std::string& preset);
bool ask_colour_with_dialog(int* colour);
// One page on the default printer, the picture at (left, top), width x height in 1/96
// inch. Fails, saying why, when there is no printer or the job did not go out.
ServiceResult print_picture_on_default_printer(const ShotBytes& picture, int left, int top,
                                               int width, int height);
// The same on a given printer.
ServiceResult draw_picture_on_printer(QPrinter& printer, const ShotBytes& picture, int left,
                                      int top, int width, int height);
