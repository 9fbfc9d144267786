/*
 * Asks the system afresh on each call and keeps nothing between calls; a failed stat comes back as
 * a value, while a folder that cannot be listed throws.
 */
#include "platform/files/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/io_status.h"

namespace talno {

std::array<int64_t, 4> StampFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {errno, 0, 0, 0};
  // 2 s and 5 ns give 2000000005.
  return {0, static_cast<int64_t>(info.st_ino),
          static_cast<int64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
              info.st_mtim.tv_nsec};
}

bool IsRealFolder(const std::string& path) {
  struct stat info {};
  // lstat does not follow a link; any failure gives false.
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return names;
    throw RuntimeError(CodeForErrno(errno, false));
  }
  // readdir returns null both at the end and on failure; only errno tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Kept now, since closedir may change errno.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw RuntimeError(CodeForErrno(error, false));
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace talno
