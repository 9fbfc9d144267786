/*
 * Turns host errno values into DOS-era failure numbers, and those numbers into the report text a
 * RuntimeError carries.
 */
#include "platform/io_status.h"

#include <cerrno>

namespace talno {

int CodeForErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kFileAccessDenied;
    case EROFS:
      return kDiskWriteProtected;
    // A full disk or quota gives 101 even when `writing` is false.
    case ENOSPC:
    case EDQUOT:
      return kDiskWriteError;
    // An `error` of 0 lands here too, so the result is never kIoOk.
    default:
      return writing ? kDiskWriteError : kDiskReadError;
  }
}

std::string DescribeIoCode(int code) {
  switch (code) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kFileAccessDenied:
      return "file access denied";
    case kDiskReadError:
      return "disk read error";
    case kDiskWriteError:
      return "disk write error";
    case kInvalidNumericFormat:
      return "invalid numeric format";
    case kDiskWriteProtected:
      return "disk is write-protected";
    case kDeviceWriteFault:
      return "device write fault";
    // Zero and unlisted numbers, such as 7, end here.
    default:
      return "input/output failure";
  }
}

// The text is built up front, so the noexcept what() only hands out a pointer into report_.
RuntimeError::RuntimeError(int code)
    : code_(code),
      report_("Runtime error " + std::to_string(code) + ": " +
              DescribeIoCode(code)) {}

}  // namespace talno
