// Files in and out for the command-line tools: reading a file that a user
// names, and writing all of a text to standard output.
#ifndef TALNO_PLATFORM_FILES_WHOLE_FILE_H_
#define TALNO_PLATFORM_FILES_WHOLE_FILE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace talno {

// ReadFileInPieces's answer for a FIFO, a device, a folder or anything else
// that is not a regular file.
inline constexpr int kNotRegularFile = -1;

// Reads the regular file `path` from start to end in pieces of 64 KiB,
// handing each to `piece` (valid during that call only), so that a file of
// any size takes the same memory. It is opened without blocking, so that a
// FIFO with no writer is refused rather than waited on. Returns 0, an errno
// or kNotRegularFile; an exception from `piece` goes on after the file is
// closed.
int ReadFileInPieces(const std::string& path,
                     const std::function<void(std::string_view)>& piece);

// Writes all of `bytes` to `fd`, going on after interruptions and partial
// writes. Returns 0 or the errno of the failed write.
int WriteWhole(int fd, std::string_view bytes);

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_WHOLE_FILE_H_
