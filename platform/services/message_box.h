#pragma once
// Message boxes: the text, the OK button only, and a title where one is given.

#include <QMessageBox>
#include <memory>
#include <string>

// The box over `parent`, not yet shown.
std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, const std::string& text,
                                              const std::string& title);
// Shows the box modally over `parent` and returns once the user has closed it.
void show_message_box_over(QWidget* parent, const std::string& text, const std::string& title);
