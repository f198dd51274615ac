#pragma once
// How a service reports a failure: a write, a print or a dialog that did not do its job
// says why, in the words the user reads.

#include <string>

// An empty `error` when the service did its job, else why not.
struct [[nodiscard]] ServiceResult {
    std::string error;
    explicit operator bool() const { return error.empty(); }
};
