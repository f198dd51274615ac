// The settings file as any bytes in any encoding: both items read without fault, and
// writing one item makes it read back as written while the other reads as before.
//
// The first input byte picks the item and the value written; the rest is the file.

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/commands.h"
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
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    read_ini_item(path, item.section, item.key);
    const std::string other_before = read_ini_item(path, other.section, other.key);

    require(write_ini_item(path, item.section, item.key, value), "write failed");
    require(read_ini_item(path, item.section, item.key) == value,
            "the written item does not read back");
    require(read_ini_item(path, other.section, other.key) == other_before,
            "writing one item changed the other");
    return 0;
}
