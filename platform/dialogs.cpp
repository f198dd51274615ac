/*
 * Wraps Qt's standard dialogs: a save-file dialog whose filter is converted from a pipe-separated
 * list, and a colour dialog working on the runtime's integer colours; printing does nothing.
 */
#include "platform/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

#include "platform/qt_widgets.h"

std::string ask_save_file_name_with_dialog(const std::string& filter, const std::string& preset) {
    // "description|pattern|..." becomes Qt's "description (pattern);;...".
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    // Reads description and pattern two at a time, so a trailing description without a pattern is
    // dropped: "Images|*.png|Extra" gives one entry.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        entries << QString("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    QString chosen = QFileDialog::getSaveFileName(
        nullptr, QString(), QString::fromStdString(preset), entries.join(";;"));
    return chosen.toStdString();
}

bool ask_colour_with_dialog(int* colour) {
    QColor chosen = QColorDialog::getColor(to_qcolor(*colour));
    // A cancelled dialog leaves *colour unchanged.
    if (!chosen.isValid()) {
        return false;
    }
    *colour = from_qcolor(chosen);
    return true;
}

void print_picture_on_default_printer(const ShotBytes&, int, int, int, int) {}
