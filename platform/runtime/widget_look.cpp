/*
 * Converts colour numbers to and from Qt colours, applies cursors, backgrounds and text colours to
 * widgets, and serves the font properties. A colour number holds red in its low byte, then green,
 * then blue. font_set reads the current font through font_get, changes the one named member, keeps
 * the whole font in the kept values and then gives the widget the matching Qt font, so reads after
 * a write return what was set.
 */
#include <QApplication>

#include "platform/runtime/qt_widgets.h"

QColor to_qcolor(int colour) {
    // Read as unsigned so the shifts act on the bit pattern; the top byte is ignored. Example:
    // 0x563412 gives red 0x12, green 0x34, blue 0x56.
    auto c = static_cast<unsigned>(colour);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int from_qcolor(const QColor& colour) {
    // The inverse of to_qcolor; alpha is dropped, so QColor(0x12, 0x34, 0x56) gives 0x563412.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

void apply_cursor(QWidget* widget, Cursor cursor) {
    // Any other cursor leaves the widget's cursor as it was.
    if (cursor == Cursor::hand) {
        widget->setCursor(Qt::PointingHandCursor);
    } else if (cursor == Cursor::cross) {
        widget->setCursor(Qt::CrossCursor);
    }
}

void apply_background(QWidget* widget, int colour) {
    // The default colour drops the widget's own palette and fill, so the style's background shows
    // again.
    if (colour == default_colour) {
        widget->setAutoFillBackground(false);
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, to_qcolor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void apply_text_colour(QWidget* widget, int colour, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    // The default colour takes the role's colour from a fresh application palette.
    palette.setColor(role, colour == default_colour ? QPalette().color(role) : to_qcolor(colour));
    widget->setPalette(palette);
}

QFont to_qfont(const Font& font) {
    // Starting from the application font, an empty face name or a size of 0 or less keeps the
    // application's value.
    QFont f = QApplication::font();
    if (!font.face_name.empty()) {
        f.setFamily(QString::fromStdString(font.face_name));
    }
    if (font.size > 0) {
        f.setPointSize(font.size);
    }
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

namespace {

Font from_qfont(const QFont& f) {
    // Qt reports -1 as the point size of a font sized in pixels; that reads as 0 here.
    return Font{f.family().toStdString(), f.pointSize() > 0 ? f.pointSize() : 0, f.bold(),
                f.italic()};
}

}  // namespace

// Font members are properties of their own; the whole font is kept as set, so a size of
// 0 reads back as 0 even though Qt has no such size.
bool font_get(const KeptValues& kept, QWidget* widget, std::string_view name, Value& out) {
    auto it = kept.find(std::string_view("font"));
    // Until a font has been set, the widget's own font is read.
    Font font = it != kept.end() ? std::get<Font>(it->second) : from_qfont(widget->font());
    if (name == "font") {
        out = font;
    } else if (name == "font.size") {
        out = font.size;
    } else if (name == "font.face_name") {
        out = font.face_name;
    } else if (name == "font.bold") {
        out = font.bold ? 1 : 0;
    } else if (name == "font.italic") {
        out = font.italic ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

bool font_set(KeptValues& kept, QWidget* widget, std::string_view name, const Value& value) {
    // Names outside the font group return false and are left to other handlers.
    if (name != "font" && name.substr(0, 5) != "font.") {
        return false;
    }
    Value current;
    font_get(kept, widget, "font", current);
    // font_get with "font" always writes a Font, so this get holds.
    Font font = std::get<Font>(current);
    if (name == "font") {
        font = std::get<Font>(value);
    } else if (name == "font.size") {
        // Each member takes its own type from the value: an int for size, bold and italic, a
        // string for the face name; any other type makes std::get throw.
        font.size = std::get<int>(value);
    } else if (name == "font.face_name") {
        font.face_name = std::get<std::string>(value);
    } else if (name == "font.bold") {
        font.bold = std::get<int>(value) != 0;
    } else if (name == "font.italic") {
        font.italic = std::get<int>(value) != 0;
    }
    kept["font"] = font;
    widget->setFont(to_qfont(font));
    return true;
}
