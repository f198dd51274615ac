#pragma once
// Files may not grow past a given size while a FileSizeLimit lives: a write past it
// fails with EFBIG, as on a full disk, instead of the signal that would end the tests.

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
   public:
    explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit small = before_;
        small.rlim_cur = bytes;
        in_force_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool in_force() const { return in_force_; }

   private:
    void (*old_handler_)(int);
    rlimit before_{};
    bool in_force_ = false;
};
