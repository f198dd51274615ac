// Files, settings items and picture files.

#include <iconv.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/commands.h"

namespace {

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

// A settings file written on the original system is GBK; everything else is UTF-8.
std::string gbk_to_utf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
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

// Reads the file line by line; a line longer than any settings line could be is
// skipped, so a huge or binary file costs time but never a huge buffer.
template <class Each>
void for_each_line(const std::string& file, Each each) {
    constexpr std::size_t longest = 64 * 1024;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return;
    }
    std::vector<char> chunk(1 << 16);
    std::string line;
    bool overlong = false;
    bool first = true;
    auto finish = [&] {
        if (!overlong) {
            if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) {
                line.erase(0, 3);
            }
            first = false;
            if (!each(decode_line(line))) {
                return false;
            }
        }
        line.clear();
        overlong = false;
        return true;
    };
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        std::streamsize got = in.gcount();
        if (got <= 0) {
            break;
        }
        for (std::streamsize i = 0; i < got; ++i) {
            char c = chunk[static_cast<std::size_t>(i)];
            if (c == '\n') {
                if (!finish()) {
                    return;
                }
            } else if (!overlong) {
                line.push_back(c);
                if (line.size() > longest) {
                    overlong = true;
                    line.clear();
                }
            }
        }
    }
    if (!line.empty() || overlong) {
        finish();
    }
}

}  // namespace

std::string read_ini_item(const std::string& file, const std::string& section,
                          const std::string& key) {
    std::string found;
    bool inside = false;
    for_each_line(file, [&](const std::string& line) {
        std::string name;
        if (section_of(line, &name)) {
            inside = same_name(name, section);
            return true;
        }
        std::string k;
        std::string v;
        if (inside && item_of(line, &k, &v) && same_name(k, key)) {
            found = v;
            return false;
        }
        return true;
    });
    return found;
}

bool write_ini_item(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
    std::vector<std::string> lines;
    for_each_line(file, [&](const std::string& line) {
        lines.push_back(line);
        return true;
    });
    std::string item = key + "=" + value;
    bool inside = false;
    std::size_t section_end = std::string::npos;
    bool done = false;
    for (std::size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name;
        if (section_of(lines[i], &name)) {
            if (inside) {
                break;
            }
            inside = same_name(name, section);
            if (inside) {
                section_end = i + 1;
            }
            continue;
        }
        std::string k;
        std::string v;
        if (inside) {
            if (item_of(lines[i], &k, &v) && same_name(k, key)) {
                lines[i] = item;
                done = true;
            } else if (!trim(lines[i]).empty()) {
                section_end = i + 1;
            }
        }
    }
    if (!done) {
        if (section_end != std::string::npos) {
            lines.insert(lines.begin() + static_cast<long>(section_end), item);
        } else {
            if (!lines.empty() && !trim(lines.back()).empty()) {
                lines.emplace_back();
            }
            lines.push_back("[" + section + "]");
            lines.push_back(item);
        }
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    // Written whole under a temporary name and then renamed, so a failed write never
    // leaves the settings half-written. Unbuffered: QSaveFile notices a failed write, but
    // not a failed flush of its buffer, and would put the cut-off file in place.
    QSaveFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (out.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

ShotBytes read_file_bytes(const std::string& path) {
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = in.readAll();
    return ShotBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool write_file_bytes(const std::string& path, const ShotBytes& bytes) {
    // Always under a temporary name, then renamed: where the folder takes no new file the
    // write fails rather than going over the file in place, which a failure part way
    // would leave cut off. Nothing reads the scratch file back, so nothing is lost.
    QSaveFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (bytes.size() > 0 && out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                                static_cast<qint64>(bytes.size())) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

namespace {

QSize image_file_size(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        return {0, 0};
    }
    // Qt's BMP reader gives the height of a top-down picture, such as our own shots, as
    // a negative number.
    QSize size = reader.size();
    if (size.width() > 0 && size.height() != 0) {
        return QSize(size.width(), std::abs(size.height()));
    }
    // A reader that cannot tell the size without decoding reports none.
    return reader.read().size();
}

}  // namespace

int get_image_file_width(const std::string& path) {
    return image_file_size(path).width();
}

int get_image_file_height(const std::string& path) {
    return image_file_size(path).height();
}

ShotBytes load_resource_bytes(const char* path) {
    return read_file_bytes(path);
}
