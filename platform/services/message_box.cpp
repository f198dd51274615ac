#include "platform/services/message_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <vector>

namespace {

// How many characters of `line`, ending on a whole character, fit into `limit` pixels;
// at least one character, so that every line takes some of the text.
int fitting_length(const QString& line, const QFontMetrics& metrics, int limit) {
    std::vector<int> ends;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    for (int end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        ends.push_back(end);
    }
    std::size_t low = 0;  // ends[low] is taken even when it does not fit
    std::size_t high = ends.size();
    while (high - low > 1) {
        std::size_t middle = (low + high) / 2;
        if (metrics.horizontalAdvance(line.left(ends[middle])) <= limit) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return ends.empty() ? static_cast<int>(line.size()) : ends[low];
}

// Qt's label wraps a line only where a word ends, and cuts off what has no such place, as
// a long folder name. Such a line is broken here: after the last "/" or space that fits
// in its second half, else after the last character that fits.
QString break_line(QString line, const QFontMetrics& metrics, int limit) {
    QString broken;
    while (metrics.horizontalAdvance(line) > limit) {
        int fit = fitting_length(line, metrics, limit);
        int soft = static_cast<int>(
            std::max(line.lastIndexOf('/', fit - 1), line.lastIndexOf(' ', fit - 1)));
        int cut = soft >= fit / 2 ? soft + 1 : fit;
        broken += line.left(cut) + '\n';
        line.remove(0, cut);
    }
    return broken + line;
}

QLabel* text_label(const QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text() == box.text()) {
            return label;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, const std::string& text,
                                              const std::string& title) {
    auto box = std::make_unique<QMessageBox>(parent);
    // An empty title would show the program's file name; a message without a title
    // shows a blank title bar.
    box->setWindowTitle(title.empty() ? QStringLiteral(" ") : QString::fromStdString(title));
    box->setStandardButtons(QMessageBox::Ok);
    // A file name may look like markup ("<b>"); it is shown as typed.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(text));
    // The box keeps the text's own lines while the widest is within half the screen
    // (at most 500 pixels) and wraps it at words beyond; lines are kept within that.
    QLabel* label = text_label(*box);
    if (label == nullptr) {
        return box;
    }
    QScreen* screen = parent != nullptr ? parent->screen() : box->screen();
    box->layout()->activate();
    label->setWordWrap(false);
    int around = box->layout()->totalMinimumSize().width() - label->minimumSizeHint().width();
    int limit = std::min(screen->availableGeometry().width() / 2, 500) - around;
    QFontMetrics metrics(label->font());
    QStringList lines = box->text().split('\n');
    for (QString& line : lines) {
        line = break_line(line, metrics, limit);
    }
    box->setText(lines.join('\n'));
    return box;
}

void show_message_box_over(QWidget* parent, const std::string& text, const std::string& title) {
    make_message_box(parent, text, title)->exec();
}
