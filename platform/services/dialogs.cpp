#include "platform/services/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include "platform/runtime/qt_widgets.h"

std::string ask_save_file_name_with_dialog(const std::string& filter, const std::string& preset) {
    // "description|pattern|..." becomes Qt's "description (pattern);;...".
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        entries << QString("%1 (%2)").arg(parts[i], parts[i + 1]);
    }
    QFileDialog dialog(window_for_dialogs(), "保存截图");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(entries);
    // Qt's own dialog speaks the program's language; a desktop's native one speaks the
    // locale's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A name typed without an extension gets the first entry's, before the dialog looks
    // for an existing file: the question about replacing is then asked of the file that
    // will really be written.
    if (parts.size() >= 2 && parts[1].startsWith("*.")) {
        dialog.setDefaultSuffix(parts[1].mid(2));
    }
    if (!preset.empty()) {
        dialog.selectFile(QString::fromStdString(preset));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first().toStdString();
}

bool ask_colour_with_dialog(int* colour) {
    // Qt's own dialog, in the program's language, as the save dialog.
    QColor chosen = QColorDialog::getColor(to_qcolor(*colour), window_for_dialogs(), QString(),
                                           QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) {
        return false;
    }
    *colour = from_qcolor(chosen);
    return true;
}

// The picture is placed in 1/96 inch, the size of a pixel on a common screen: a shot then
// prints as large as it looked on the screen, on any printer. The printer's own dots
// would shrink it to a fraction of that on a fine printer, and points would blow it up by
// a third.
ServiceResult print_picture_on_default_printer(const ShotBytes& picture, int left, int top,
                                               int width, int height) {
    QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty()) {
            return {"没有找到打印机,无法打印。"};
        }
        target = printers.first();
    }
    QPrinter printer(target, QPrinter::HighResolution);
    // Without a printer behind it QPrinter quietly makes a PDF file with no name instead.
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat) {
        return {"打印机 " + target.printerName().toStdString() + " 无法使用。"};
    }
    return draw_picture_on_printer(printer, picture, left, top, width, height);
}

ServiceResult draw_picture_on_printer(QPrinter& printer, const ShotBytes& picture, int left,
                                      int top, int width, int height) {
    std::string name = printer.printerName().toStdString();
    printer.setDocName("截图");
    // The picture's corner belongs at the page origin: the page keeps only the margins the
    // device cannot print in, none at all where it allows, and not Qt's default of 10 pt.
    QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
    QPainter painter;
    if (!painter.begin(&printer)) {
        return {"打印机 " + name + " 无法开始打印。"};
    }
    painter.scale(printer.resolution() / 96.0, printer.resolution() / 96.0);
    painter.drawImage(QRectF(left, top, width, height), picture.image());
    if (!painter.end()) {
        return {"打印机 " + name + " 没有接受打印任务。"};
    }
    return {};
}
