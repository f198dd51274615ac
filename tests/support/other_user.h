#pragma once
// Runs a step as another user than root, who writes through file modes: the tests of
// permissions then see what a user sees.

#include <unistd.h>

inline constexpr uid_t other_user_id = 65534;  // nobody

// Runs `step` as the user nobody when the tests run as root, else as the user they run
// as. False when the switch failed and `step` did not run.
template <class Step>
bool run_as_other_user(Step step) {
    const bool root = geteuid() == 0;
    if (root && (setegid(other_user_id) != 0 || seteuid(other_user_id) != 0)) {
        return false;
    }
    step();
    if (root && (seteuid(0) != 0 || setegid(0) != 0)) {
        return false;
    }
    return true;
}
