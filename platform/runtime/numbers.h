#pragma once
// Doubles are compared with a fixed tolerance and stored into integers by truncation
// toward zero, everywhere in the program, so the geometry rules agree to the pixel.

#include <algorithm>
#include <cmath>
#include <string>

namespace num {

inline constexpr double tolerance = 1e-7;

inline bool at_least(double a, double b) {
    return a - b >= -tolerance;
}
inline bool below(double a, double b) {
    return a - b < -tolerance;
}
inline bool equal(double a, double b) {
    return std::fabs(a - b) <= tolerance;
}
inline int truncate(double v) {
    // Beyond the range of int a value stays at the nearer end (not a number gives 0),
    // where a plain conversion would be undefined.
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace num

// Texts and numbers as the handlers use them. Texts are UTF-8.
int to_integer(const std::string& text);
std::string to_text(long long value);
std::string replace_text(const std::string& text, const std::string& find,
                         const std::string& replacement);
// The last `count` characters (not bytes) of a UTF-8 text.
std::string text_right(const std::string& text, int count);
double absolute_value(double x);
double square_root(double x);
double sine(double x);
double cosine(double x);
double arc_tangent(double x);
// Nearest whole number, halves away from zero.
double round_number(double x);
