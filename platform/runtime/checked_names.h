#pragma once
// Which windows, controls and properties exist: every reference the handlers make is
// checked here, so that a wrong name stops a debug or test run at once and shows in the
// log of a release build, instead of reading as 0 and swallowing writes.

#include <string_view>

#include "platform/runtime/descriptions.h"

// The description a reference names, and of its control (null for the window itself);
// null window on a wrong name, which has then been reported.
struct NamedTarget {
    const WindowDescription* window = nullptr;
    const ControlDescription* control = nullptr;
};
// `property` may be empty where the reference alone is looked up. A reference without a
// description finds it among the loaded windows, through `loaded_description`.
NamedTarget check_names(ControlRef ref, std::string_view property,
                        const WindowDescription* loaded_description);

// The log category of wrong names, so that a test run can make them fatal.
inline constexpr const char* wrong_name_category = "lanying.runtime.names";
