#ifndef TALNO_TESTS_E2E_WORK_FOLDER_H_
#define TALNO_TESTS_E2E_WORK_FOLDER_H_

#include <optional>
#include <string>
#include <string_view>

namespace talno::e2e {

// A fresh temporary folder, removed with its files when destroyed. The
// session runs the program in one; tests put bank files in it beforehand.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The bytes of a file, or nullopt when it cannot be read.
  std::optional<std::string> Read(const std::string& name) const;
  void Write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_WORK_FOLDER_H_
