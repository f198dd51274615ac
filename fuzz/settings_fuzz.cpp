// The settings file as any bytes in any encoding: both items read without fault, and
// writing one item makes it read back as written while the other reads as before; what
// the write changed of the file lies within one line, and writing it again changes nothing.
//
// The first input byte picks the item and the value written; the rest is the file.

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/runtime/commands.h"
#include "platform/services/files.h"
#include "state/settings.h"

namespace {

struct Item {
    const char* section;
    const char* key;
};
constexpr Item items[] = {{hide_section, hide_key}, {sound_section, sound_key}};

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "settings_fuzz: %s\n", what);
        std::abort();
    }
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the bytes of `before` that differ from `after` lie within one line: after the
// longest common start and end, no line end of `before` is left.
bool changed_within_one_line(const std::string& before, const std::string& after) {
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start]) {
        ++start;
    }
    std::size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
        ++end;
    }
    return before.substr(start, before.size() - start - end).find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static QTemporaryDir folder;
    static const std::string path = folder.filePath("设置.ini").toStdString();
    const Item& item = items[data[0] & 1];
    const Item& other = items[(data[0] & 1) ^ 1];
    const std::string value = (data[0] & 2) != 0 ? "真" : "假";
    const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;

    read_ini_item(path, item.section, item.key);
    const std::string other_before = read_ini_item(path, other.section, other.key);

    require(static_cast<bool>(write_ini_item(path, item.section, item.key, value)), "write failed");
    const std::string after = file_text(path);
    require(changed_within_one_line(before, after), "the write changed more than one line");
    require(read_ini_item(path, item.section, item.key) == value,
            "the written item does not read back");
    require(read_ini_item(path, other.section, other.key) == other_before,
            "writing one item changed the other");
    require(static_cast<bool>(write_ini_item(path, item.section, item.key, value)) &&
                file_text(path) == after,
            "writing the value again changed the file");
    return 0;
}
