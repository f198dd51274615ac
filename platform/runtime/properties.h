#pragma once
// Control properties are addressed by name; each name carries its value type, so writing
// a text where a number belongs does not compile.

#include <string>
#include <variant>

#include "platform/runtime/shot_bytes.h"

struct Font {
    std::string face_name;  // empty: the default face
    int size = 9;           // points
    bool bold = false;
    bool italic = false;
};

using Value = std::variant<int, std::string, ShotBytes, Font>;

template <class T>
struct Property {
    const char* name;
};

namespace props {
// geometry and visibility, every window and visible control
inline constexpr Property<int> left{"left"};
inline constexpr Property<int> top{"top"};
inline constexpr Property<int> width{"width"};
inline constexpr Property<int> height{"height"};
inline constexpr Property<int> visible{"visible"};
// windows
inline constexpr Property<std::string> title{"title"};
inline constexpr Property<int> background_colour{"background_colour"};
inline constexpr Property<int> position_mode{"position_mode"};
inline constexpr Property<int> always_on_top{"always_on_top"};
// labels, edit boxes, check boxes
inline constexpr Property<std::string> caption{"caption"};
inline constexpr Property<std::string> content{"content"};
// an edit box's text as it shows it: the content with any input-method text being composed
// at the cursor (read only)
inline constexpr Property<std::string> shown_text{"shown_text"};
inline constexpr Property<int> text_colour{"text_colour"};
inline constexpr Property<Font> font{"font"};
inline constexpr Property<int> font_size{"font.size"};
inline constexpr Property<std::string> font_face_name{"font.face_name"};
inline constexpr Property<int> font_bold{"font.bold"};
inline constexpr Property<int> font_italic{"font.italic"};
inline constexpr Property<int> checked{"checked"};
// picture boxes and canvases
inline constexpr Property<ShotBytes> picture{"picture"};
inline constexpr Property<ShotBytes> background_picture{"background_picture"};
inline constexpr Property<int> pen_width{"pen_width"};
inline constexpr Property<int> pen_colour{"pen_colour"};
inline constexpr Property<int> brush_type{"brush_type"};
inline constexpr Property<int> brush_colour{"brush_colour"};
inline constexpr Property<int> draw_mode{"draw_mode"};
// common dialog
inline constexpr Property<int> dialog_kind{"dialog_kind"};
inline constexpr Property<std::string> file_name{"file_name"};
inline constexpr Property<std::string> filter{"filter"};
// colour picker, font chooser
inline constexpr Property<int> chosen_colour{"chosen_colour"};
inline constexpr Property<std::string> chosen_font_name{"chosen_font_name"};
}  // namespace props

// Colours are 0x00BBGGRR; this value stands for the system's default colour.
inline constexpr int default_colour = static_cast<int>(0xFF000000u);
