#pragma once
// Why a file could not be written, in the words the user reads.

#include <string>

// `error_number` is the errno of the call that failed.
std::string failure_reason(int error_number);
