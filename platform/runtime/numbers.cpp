/*
 * Converts handler texts to and from numbers and wraps the standard maths functions. Integer
 * parsing clamps to the int range instead of overflowing. text_right counts UTF-8 characters, not
 * bytes.
 */
#include "platform/runtime/numbers.h"

#include <climits>

// Skips leading spaces and tabs, takes one optional sign, then reads digits up to the first
// non-digit; text with no digits gives 0.
int to_integer(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap keeps long digit runs from overflowing and leaves room for INT_MIN:
        // "-2147483648" negates to exactly INT_MIN, while "2147483648" is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    return static_cast<int>(value);
}

std::string to_text(long long value) {
    return std::to_string(value);
}

std::string replace_text(const std::string& text, const std::string& find,
                         const std::string& replacement) {
    // An empty search text would match at every position without advancing, so the text is
    // returned unchanged.
    if (find.empty()) {
        return text;
    }
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        out.append(text, from, at - from);
        out += replacement;
        // The search resumes after the match, so matches never overlap: "aa" replaced by "b" in
        // "aaa" gives "ba".
        from = at + find.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string text_right(const std::string& text, int count) {
    std::size_t start = text.size();
    // A count of zero or less gives an empty text; a count larger than the text's characters gives
    // the whole text.
    while (count > 0 && start > 0) {
        --start;
        // Continuation bytes belong to the character that starts before them.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        --count;
    }
    return text.substr(start);
}

double absolute_value(double x) {
    return std::fabs(x);
}
double square_root(double x) {
    return std::sqrt(x);
}
double sine(double x) {
    return std::sin(x);
}
double cosine(double x) {
    return std::cos(x);
}
double arc_tangent(double x) {
    return std::atan(x);
}
double round_number(double x) {
    return std::round(x);
}
