// The settings file: one item read or written at a time. Its lines are UTF-8 as this
// program writes them, or GBK, as a Chinese-language editor may have saved the file; each
// line is read as UTF-8 where it is valid and as GBK otherwise, so a mixed file reads too.

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/services/files.h"

namespace {

// Far above any real settings file; a larger one is no settings file of ours.
constexpr off_t largest_settings_file = off_t{1} << 20;
constexpr const char* too_large = "设置文件大于 1 MB";

bool valid_utf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int follow = c < 0x80             ? 0
                     : (c & 0xE0) == 0xC0 ? 1
                     : (c & 0xF0) == 0xE0 ? 2
                     : (c & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (follow < 0 || i + follow >= s.size()) {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += follow + 1;
    }
    return true;
}

// A line that is no valid UTF-8 is taken as GBK.
std::string gbk_to_utf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // iconv's failure value is a pointer made from -1.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    while (src_left > 0) {
        if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                break;
            }
            // An undecodable byte is skipped rather than ending the line.
            ++src;
            --src_left;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

std::string decode_line(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return valid_utf8(line) ? line : gbk_to_utf8(line);
}

std::string trim(const std::string& s) {
    const char* space = " \t";
    std::size_t b = s.find_first_not_of(space);
    if (b == std::string::npos) {
        return {};
    }
    std::size_t e = s.find_last_not_of(space);
    return s.substr(b, e - b + 1);
}

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "[name]" gives name; anything else gives false.
bool section_of(const std::string& line, std::string* name) {
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') {
        return false;
    }
    std::size_t close = t.find(']');
    if (close == std::string::npos) {
        return false;
    }
    *name = trim(t.substr(1, close - 1));
    return true;
}

bool item_of(const std::string& line, std::string* key, std::string* value) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    *key = trim(line.substr(0, eq));
    *value = trim(line.substr(eq + 1));
    if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
        value->back() == value->front()) {
        *value = value->substr(1, value->size() - 2);
    }
    return !key->empty();
}

struct SettingsText {
    std::string bytes;
    // Why the file cannot be read; a missing file, or something other than a regular file
    // at the path (a pipe, a device, a folder), reads as empty without a reason.
    std::string error;
};

// Reads only a regular file, opened without blocking and never past the size limit, so no
// pipe, device or huge file at the path can hold up a capture.
SettingsText read_settings_text(const std::string& file) {
    struct stat entry {};
    if (stat(file.c_str(), &entry) != 0) {
        return {{}, errno == ENOENT || errno == ENOTDIR ? "" : std::strerror(errno)};
    }
    // Looked at before it is opened: opening some devices does something.
    if (!S_ISREG(entry.st_mode)) {
        return {};
    }
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {{}, std::strerror(errno)};
    }
    // What was opened may not be what was looked at.
    // The file is only read: closing it cannot fail in a way that matters to what was read.
    if (fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode)) {
        static_cast<void>(close(fd));
        return {};
    }
    if (entry.st_size > largest_settings_file) {
        static_cast<void>(close(fd));
        return {{}, too_large};
    }
    constexpr auto most = static_cast<std::size_t>(largest_settings_file);
    // One byte more than the file holds, to see its end in one pass; a file that grows
    // meanwhile is read on up to the limit.
    SettingsText text{std::string(static_cast<std::size_t>(entry.st_size) + 1, '\0'), {}};
    std::size_t got = 0;
    while (text.error.empty()) {
        if (got == text.bytes.size()) {
            if (got > most) {
                text.error = too_large;
                break;
            }
            text.bytes.resize(std::min(got * 2, most + 1));
        }
        ssize_t n = read(fd, text.bytes.data() + got, text.bytes.size() - got);
        if (n == 0) {
            break;
        }
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            text.error = std::strerror(errno);
        }
    }
    static_cast<void>(close(fd));
    text.bytes.resize(text.error.empty() ? got : 0);
    return text;
}

// One line of the file: its bytes from `start` to `end` (the line end not included), the
// next line from `next`.
struct Line {
    std::size_t start;
    std::size_t end;
    std::size_t next;
    std::string text;  // decoded, for finding sections and keys only
};

std::vector<Line> lines_of(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t newline = bytes.find('\n', start);
        std::size_t next = newline == std::string::npos ? bytes.size() : newline + 1;
        std::size_t end = newline == std::string::npos ? bytes.size() : newline;
        std::string raw = bytes.substr(start, end - start);
        if (lines.empty() && raw.rfind("\xEF\xBB\xBF", 0) == 0) {
            raw.erase(0, 3);
        }
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            if (newline != std::string::npos) {
                --end;
            }
        }
        lines.push_back({start, end, next, decode_line(raw)});
        start = next;
    }
    return lines;
}

// The line end the file uses, CR LF for a file that has none.
std::string line_end_of(const std::string& bytes) {
    std::size_t newline = bytes.find('\n');
    return newline == std::string::npos || (newline > 0 && bytes[newline - 1] == '\r') ? "\r\n"
                                                                                       : "\n";
}

// Where the item stands: the line that holds it, or else the line after which it goes
// (the last line of its section that is not blank); neither when the section is missing.
struct ItemPlace {
    std::size_t line = std::string::npos;
    std::size_t after = std::string::npos;
};

ItemPlace place_of(const std::vector<Line>& lines, const std::string& section,
                   const std::string& key) {
    ItemPlace place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (section_of(lines[i].text, &name)) {
            if (inside) {
                break;
            }
            inside = same_name(name, section);
            if (inside) {
                place.after = i;
            }
            continue;
        }
        std::string k;
        std::string v;
        if (!inside) {
            continue;
        }
        if (item_of(lines[i].text, &k, &v) && same_name(k, key)) {
            place.line = i;
            return place;
        }
        if (!trim(lines[i].text).empty()) {
            place.after = i;
        }
    }
    return place;
}

// The file with the item's line changed, or the item (and its section) added; every other
// byte stays as it was. A new line is UTF-8 and ends the way the file's lines end.
std::string with_item(std::string bytes, const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::vector<Line> lines = lines_of(bytes);
    const std::string item = key + "=" + value;
    const std::string end = line_end_of(bytes);
    const ItemPlace place = place_of(lines, section, key);
    if (place.line != std::string::npos) {
        const Line& line = lines[place.line];
        return bytes.replace(line.start, line.end - line.start, item);
    }
    if (place.after != std::string::npos) {
        const Line& line = lines[place.after];
        if (line.next == line.end) {  // the last line, with no line end
            return bytes.insert(line.next, end + item);
        }
        return bytes.insert(line.next, item + end);
    }
    if (!bytes.empty() && bytes.back() != '\n') {
        bytes += end;
    }
    if (!lines.empty() && !trim(lines.back().text).empty()) {
        bytes += end;
    }
    return bytes + "[" + section + "]" + end + item + end;
}

}  // namespace

std::string read_ini_item(const std::string& file, const std::string& section,
                          const std::string& key) {
    const std::vector<Line> lines = lines_of(read_settings_text(file).bytes);
    const ItemPlace place = place_of(lines, section, key);
    std::string k;
    std::string value;
    if (place.line != std::string::npos) {
        item_of(lines[place.line].text, &k, &value);
    }
    return value;
}

WriteResult write_ini_item(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) {
    // A file that cannot be read whole is left alone: writing the one item would lose
    // everything else in it.
    SettingsText text = read_settings_text(file);
    if (!text.error.empty()) {
        return {text.error};
    }
    std::string changed = with_item(std::move(text.bytes), section, key, value);
    // Nor is one made that would then read as empty.
    if (changed.size() > static_cast<std::size_t>(largest_settings_file)) {
        return {too_large};
    }
    return write_whole_file(file, changed, WriteTarget::program_file);
}
