#include "platform/services/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/services/failure_reason.h"

namespace {

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (the path itself when it is none); a chain
// too long is left to the open that follows to report.
std::string followed(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat entry {};
        if (lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
            return path;
        }
        std::vector<char> target(static_cast<std::size_t>(entry.st_size) + 256);
        ssize_t size = readlink(path.c_str(), target.data(), target.size());
        if (size <= 0 || static_cast<std::size_t>(size) >= target.size()) {
            return path;
        }
        std::string next(target.data(), static_cast<std::size_t>(size));
        if (next.front() != '/') {
            next.insert(0, folder_of(path) + "/");
        }
        path = next;
    }
    return path;
}

bool in_own_groups(gid_t group) {
    if (group == getegid()) {
        return true;
    }
    int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
    count = getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) {
            return true;
        }
    }
    return false;
}

TargetFacts facts_of(const std::string& path, struct stat* entry) {
    TargetFacts facts;
    facts.folder_takes_new_file =
        faccessat(AT_FDCWD, folder_of(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    if (lstat(path.c_str(), entry) != 0) {
        return facts;
    }
    facts.exists = true;
    facts.is_link = S_ISLNK(entry->st_mode);
    facts.is_directory = S_ISDIR(entry->st_mode);
    facts.is_regular = S_ISREG(entry->st_mode);
    facts.links = entry->st_nlink;
    facts.owner_kept =
        geteuid() == 0 || (entry->st_uid == geteuid() && in_own_groups(entry->st_gid));
    return facts;
}

// Writes all of `bytes` at offset 0; false with errno set when a write fails.
bool write_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Data not on the disk yet may still fail to get there; a file system that cannot sync
// has nothing pending.
bool synced(int fd) {
    return fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Closes `fd`; gives the reason when this or an earlier step (`ok` false, errno set) failed.
std::string finish(int fd, bool ok) {
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error == 0 ? std::string() : failure_reason(error);
}

// A name in `folder` that no file has; created, open for writing, with the mode a new file
// gets from the user's umask.
int create_temporary(const std::string& folder, const std::string& name, std::string* temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = folder;
        temporary->append("/.").append(name).append(".").append(std::to_string(getpid()));
        temporary->append(".").append(std::to_string(counter++)).append(".tmp");
        int fd =
            open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The new file takes the old one's owner, group and mode; the owner first, since a change
// of owner clears the set-user-ID bits.
bool took_over(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

WriteResult replace_whole(const std::string& path, std::string_view bytes, const struct stat* old) {
    std::string temporary;
    int fd = create_temporary(folder_of(path), name_of(path), &temporary);
    if (fd < 0) {
        return {failure_reason(errno)};
    }
    bool ok = write_all(fd, bytes) && (old == nullptr || took_over(fd, *old)) && synced(fd);
    std::string error = finish(fd, ok);
    if (error.empty() && rename(temporary.c_str(), path.c_str()) != 0) {
        error = failure_reason(errno);
    }
    if (!error.empty()) {
        // The write has failed already and says why; a temporary file left behind is
        // only litter, with a name no one reads.
        static_cast<void>(unlink(temporary.c_str()));
    }
    return {error};
}

// Over the existing file. A longer content first reserves its space and grows the file,
// so a full disk or a file-size limit fails the write before a byte of the old content is
// lost; only an error of the device itself can leave the file part old, part new.
WriteResult write_in_place(const std::string& path, std::string_view bytes, WriteTarget target) {
    int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (target == WriteTarget::program_file) {
        flags |= O_NOFOLLOW;
    }
    int fd = open(path.c_str(), flags);
    if (fd < 0) {
        return {failure_reason(errno)};
    }
    struct stat now {};
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode)) {
        static_cast<void>(close(fd));  // nothing was written through it
        return {"不是普通文件"};
    }
    const auto size = static_cast<off_t>(bytes.size());
    bool ok = true;
    if (size > now.st_size) {
        ok = (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0 || errno == EOPNOTSUPP ||
              errno == ENOSYS) &&
             ftruncate(fd, size) == 0;
    }
    ok = ok && write_all(fd, bytes);
    if (ok && size < now.st_size) {
        ok = ftruncate(fd, size) == 0;
    }
    ok = ok && synced(fd);
    return {finish(fd, ok)};
}

}  // namespace

WritePlan plan_write(WriteTarget target, const TargetFacts& facts) {
    if (!facts.exists) {
        return {WriteWay::replace, {}};
    }
    if (facts.is_directory) {
        return {WriteWay::refuse, failure_reason(EISDIR)};
    }
    if (facts.is_link || !facts.is_regular) {
        // Only the program's own files get here as links; what they point at, or a
        // device or pipe of that name, is never written: the entry itself is replaced.
        if (target == WriteTarget::program_file && facts.folder_takes_new_file) {
            return {WriteWay::replace, {}};
        }
        return {WriteWay::refuse,
                facts.is_link ? "是符号链接,且所在文件夹不能新建文件" : "不是普通文件"};
    }
    if (facts.links > 1 || !facts.folder_takes_new_file || !facts.owner_kept) {
        return {WriteWay::in_place, {}};
    }
    return {WriteWay::replace, {}};
}

WriteResult write_whole_file(const std::string& path, std::string_view bytes, WriteTarget target) {
    const std::string file = target == WriteTarget::chosen_file ? followed(path) : path;
    struct stat entry {};
    const TargetFacts facts = facts_of(file, &entry);
    const WritePlan plan = plan_write(target, facts);
    switch (plan.way) {
        case WriteWay::refuse:
            return {plan.reason};
        case WriteWay::in_place:
            return write_in_place(file, bytes, target);
        case WriteWay::replace:
            break;
    }
    return replace_whole(file, bytes, facts.is_regular ? &entry : nullptr);
}
