/*
 * Checks failure_reason, which turns an errno value into the text shown when a file cannot be
 * written. Each listed number maps to a fixed text, several sharing one, and any other value falls
 * back to a generic text.
 */
#include "platform/services/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

// The reasons a user can meet when a file cannot be written, in the program's language.
TEST(FailureReasonTest, EveryReasonAUserCanMeetReadsInChinese) {
    const std::pair<int, const char*> reasons[] = {
        {EACCES, "没有写入权限"},
        {EPERM, "没有写入权限"},
        {ENOSPC, "磁盘空间不足"},
        {EDQUOT, "磁盘空间不足"},
        {EROFS, "磁盘是只读的"},
        {ENOENT, "文件夹不存在"},
        {ENOTDIR, "路径中有一项不是文件夹"},
        {EISDIR, "已有同名的文件夹"},
        {ENAMETOOLONG, "文件名太长"},
        {EFBIG, "文件超过了允许的大小"},
        {EIO, "读写磁盘时出错"},
        {EMFILE, "打开的文件太多"},
        {ENFILE, "打开的文件太多"},
        {ELOOP, "路径中的符号链接太多"},
        {ETXTBSY, "文件正被使用"},
        {EBUSY, "文件正被使用"},
    };
    for (const auto& [error_number, text] : reasons) {
        // SCOPED_TRACE tags any mismatch with the error number that produced it.
        SCOPED_TRACE(error_number);
        EXPECT_EQ(failure_reason(error_number), text);
    }
}

TEST(FailureReasonTest, AnyOtherFailureGivesItsNumber) {
    EXPECT_EQ(failure_reason(EPROTO), "系统错误(错误号 " + std::to_string(EPROTO) + ")");
    // Zero gets the unknown-error text, not the numbered form.
    EXPECT_EQ(failure_reason(0), "未知错误");
}
