#pragma once
#include <gtest/gtest.h>

#include <string>

// Names table-driven cases by their row, so a failure reads "case3", not the row's bytes.
inline constexpr auto numbered_cases = [](const auto& info) {
    return "case" + std::to_string(info.index);
};
