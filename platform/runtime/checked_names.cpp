/*
 * Checks that a reference names an existing window, control and property, using the window's
 * description and a fixed list of property names for each control kind. check_names takes the
 * description from the reference itself when it has one, else the loaded one, and requires its
 * name to equal the reference's window name. It then checks the property against the window's own
 * list or, after finding the control by name, against its kind's list. Any mismatch goes through
 * wrong, which logs a critical message in the names category, aborts in a debug build and
 * otherwise yields an empty target.
 */
#include "platform/runtime/checked_names.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// Registered under the name in wrong_name_category, so a logging rule can select these messages by
// that name.
Q_LOGGING_CATEGORY(wrong_names, wrong_name_category)

using Names = std::initializer_list<std::string_view>;

const Names window_properties = {
    "left",          "top",          "width", "height", "visible", "title", "background_colour",
    "position_mode", "always_on_top"};
const Names geometry = {"left", "top", "width", "height", "visible"};
const Names font = {"font", "font.size", "font.face_name", "font.bold", "font.italic"};

// A linear search, since each list holds only a few names.
bool among(Names names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The properties of each control kind beyond its geometry; kinds without a widget have
// no geometry either.
bool kind_has_property(ControlKind kind, std::string_view name) {
    // The switch has no default case, so the return after it covers a value outside the
    // enumerators.
    switch (kind) {
        case ControlKind::picture_button:
        case ControlKind::button:
        case ControlKind::shape_box:
            return among(geometry, name);
        case ControlKind::label:
        case ControlKind::transparent_label:
            return among(geometry, name) || among(font, name) ||
                   among({"caption", "text_colour", "background_colour"}, name);
        case ControlKind::edit_box:
            return among(geometry, name) || among(font, name) ||
                   among({"content", "shown_text", "text_colour"}, name);
        case ControlKind::check_box:
            return among(geometry, name) || name == "checked";
        case ControlKind::picture_box:
            return among(geometry, name) || name == "picture";
        case ControlKind::canvas:
            return among(geometry, name) || among(font, name) ||
                   among({"background_picture", "pen_width", "pen_colour", "brush_type",
                          "brush_colour", "draw_mode", "text_colour"},
                         name);
        case ControlKind::colour_picker:
            return among(geometry, name) || name == "chosen_colour";
        case ControlKind::font_chooser:
            return among(geometry, name) || name == "chosen_font_name";
        case ControlKind::common_dialog:
            // A common dialog has no widget, so it has no geometry names, only its own three.
            return among({"dialog_kind", "file_name", "filter"}, name);
        case ControlKind::printer:
        case ControlKind::balloon_tooltip:
        case ControlKind::input_device:
            // These kinds accept no property at all: any non-empty property on them is reported as
            // unknown.
            return false;
    }
    return false;
}

// Passing a null pointer to %s is undefined, so absent names are printed as a placeholder.
const char* or_none(const char* name) {
    return name != nullptr ? name : "(none)";
}

// In a build without NDEBUG this never returns; in a release build the caller gets a target with a
// null window, which marks the name as wrong.
NamedTarget wrong(const char* what, ControlRef ref, std::string_view property) {
    qCCritical(wrong_names, "%s: window \"%s\", control \"%s\", property \"%s\"", what,
               or_none(ref.window), or_none(ref.control), std::string(property).c_str());
#ifndef NDEBUG
    std::abort();
#endif
    return {};
}

}  // namespace

NamedTarget check_names(ControlRef ref, std::string_view property,
                        const WindowDescription* loaded_description) {
    // A description carried by the reference takes precedence over the one the caller found among
    // the loaded windows.
    const WindowDescription* window =
        ref.description != nullptr ? ref.description() : loaded_description;
    // A null window name fails even when a description was found, and a match must be exact.
    if (window == nullptr || ref.window == nullptr ||
        std::string_view(window->name) != ref.window) {
        return wrong("unknown window", ref, property);
    }
    // A null or empty control name means the window itself, and an empty property means only the
    // reference is being checked.
    if (ref.control == nullptr || ref.control[0] == '\0') {
        if (!property.empty() && !among(window_properties, property)) {
            return wrong("unknown property", ref, property);
        }
        return {window, nullptr};
    }
    // If two controls share a name, the first one in description order is used.
    auto it = std::find_if(
        window->controls.begin(), window->controls.end(),
        [&](const ControlDescription& c) { return std::string_view(c.name) == ref.control; });
    if (it == window->controls.end()) {
        return wrong("unknown control", ref, property);
    }
    // For example, "caption" passes on a label but is reported on a button, which accepts only
    // geometry names.
    if (!property.empty() && !kind_has_property(it->kind, property)) {
        return wrong("unknown property", ref, property);
    }
    // Points into window->controls, so it stays valid only while that container is not changed.
    return {window, &*it};
}
