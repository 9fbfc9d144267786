// Looking at names without opening them: a file's stamp (to see that
// another program changed it) and the names in a folder.
#ifndef TALNO_PLATFORM_FILES_FILE_NAMES_H_
#define TALNO_PLATFORM_FILES_FILE_NAMES_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace talno {

// The errno of stat (0 when it is there), its inode, size and modification
// time in nanoseconds.
std::array<int64_t, 4> StampFile(const std::string& path);

// Whether `path` is a folder itself, not a link to one or anything else.
bool IsRealFolder(const std::string& path);

// The names in `folder` other than "." and "..", sorted; empty when it
// does not exist. Another failure ends the program with the run-time error.
std::vector<std::string> ListFolder(const std::string& folder);

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_FILE_NAMES_H_
