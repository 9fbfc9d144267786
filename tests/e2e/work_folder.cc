/*
 * Makes a uniquely named folder under the system's temporary directory, resolves every file name
 * against it through PathOf, and deletes the whole tree on destruction.
 */
#include "e2e/work_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "e2e/child_process.h"

namespace talno::e2e {

WorkFolder::WorkFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "talno-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern becomes the real path.
  if (::mkdtemp(pattern.data()) == nullptr) Fatal("mkdtemp");
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  std::error_code error;
  // Removing entries needs write and search permission on the folder; the error code keeps the
  // destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

// An absolute name would replace path_ rather than extend it.
std::string WorkFolder::PathOf(const std::string& name) const {
  return (std::filesystem::path(path_) / name).string();
}

bool WorkFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(PathOf(name));
}

std::optional<std::string> WorkFolder::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in.good()) return std::nullopt;
  std::stringstream bytes;
  // An empty file inserts nothing and gives "", not nullopt.
  bytes << in.rdbuf();
  return bytes.str();
}

void WorkFolder::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) Fatal("writing a file into the work folder");
}

}  // namespace talno::e2e
