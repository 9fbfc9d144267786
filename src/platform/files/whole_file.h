// Whole files in and out for the command-line tools: reading a file that
// a user names, and writing all of a text to standard output.
#ifndef TALNO_PLATFORM_FILES_WHOLE_FILE_H_
#define TALNO_PLATFORM_FILES_WHOLE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace talno {

// ReadWholeFile's answer for a FIFO, a device, a folder or anything else
// that is not a regular file.
inline constexpr int kNotRegularFile = -1;
// The largest file read: far beyond any question file, short of a file
// that would exhaust memory.
inline constexpr size_t kMaxWholeFile = 64u << 20;

// Reads the regular file `path` into `bytes`. It is opened without
// blocking, so that a FIFO with no writer is refused rather than waited on.
// Returns 0, an errno (EFBIG beyond kMaxWholeFile) or kNotRegularFile.
int ReadWholeFile(const std::string& path, std::string& bytes);

// Writes all of `bytes` to `fd`, going on after interruptions and partial
// writes. Returns 0 or the errno of the failed write.
int WriteWhole(int fd, std::string_view bytes);

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_WHOLE_FILE_H_
