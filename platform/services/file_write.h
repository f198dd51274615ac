#pragma once
// The one way the program writes a file: the settings file, the scratch file and a saved
// picture all come here, and what stands at the path decides how it is written.
//
// A file is replaced whole (written under a temporary name in its folder, then renamed
// over it) where its folder takes a new file, it has one link and a new file can keep its
// owner: the file named then holds either the old or the complete new content. Otherwise
// it is written in place, which keeps its hard links, owner and mode. Either way the mode
// (and, where allowed, the owner and group) of the file it replaces stay.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/runtime/service_result.h"

// How a symbolic link at the path is taken.
enum class WriteTarget {
    // A file of the program's own folder (settings, scratch file): whoever may write in
    // that folder could point a link anywhere, so a link is replaced, never written
    // through.
    program_file,
    // A name the user chose in the save dialog: a link leads to the file the user meant.
    chosen_file,
};

// What a write achieved: an empty `error` when the file holds the new bytes, else why not.
using WriteResult = ServiceResult;

WriteResult write_whole_file(const std::string& path, std::string_view bytes, WriteTarget target);

// The decision behind write_whole_file, from what it finds at the path (a chosen file's
// links already followed).
struct TargetFacts {
    bool exists = false;
    bool is_link = false;
    bool is_directory = false;
    bool is_regular = false;
    nlink_t links = 0;
    bool folder_takes_new_file = false;
    // A new file may be given the existing file's owner and group.
    bool owner_kept = false;
};

enum class WriteWay { replace, in_place, refuse };

struct WritePlan {
    WriteWay way;
    std::string reason;  // why a write is refused
};

WritePlan plan_write(WriteTarget target, const TargetFacts& facts);
