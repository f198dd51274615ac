/*
 * Maps the errno of a failed file call to a short phrase in Chinese for the user; related codes
 * share one phrase, and codes without a case get a generic phrase carrying the number.
 */
#include "platform/services/failure_reason.h"

#include <cerrno>

std::string failure_reason(int error_number) {
    switch (error_number) {
        case EACCES:
        case EPERM:
            return "没有写入权限";
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EROFS:
            return "磁盘是只读的";
        case ENOENT:
            return "文件夹不存在";
        case ENOTDIR:
            return "路径中有一项不是文件夹";
        case EISDIR:
            return "已有同名的文件夹";
        case ENAMETOOLONG:
            return "文件名太长";
        case EFBIG:
            return "文件超过了允许的大小";
        case EIO:
            return "读写磁盘时出错";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ELOOP:
            return "路径中的符号链接太多";
        case ETXTBSY:
        case EBUSY:
            return "文件正被使用";
        case 0:
            return "未知错误";
        default:
            // Any other code, say 123, yields the generic text with "123" inside it.
            return "系统错误(错误号 " + std::to_string(error_number) + ")";
    }
}
