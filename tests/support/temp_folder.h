// A fresh temporary folder made the current one for a test's life.
#ifndef TALNO_TESTS_SUPPORT_TEMP_FOLDER_H_
#define TALNO_TESTS_SUPPORT_TEMP_FOLDER_H_

#include <string>
#include <string_view>

namespace talno::testing {

class TempFolder {
 public:
  TempFolder();   // creates it and changes into it
  ~TempFolder();  // changes back and removes it with its files
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  bool Exists(const std::string& name) const;
  // The bytes of a file; fails the test when it cannot be read.
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
  std::string previous_;
};

// Bytes from hex digits, blanks ignored: Hex("54 0D 0A").
std::string Hex(std::string_view digits);
// Bytes as hex digits, for failure messages.
std::string ToHex(std::string_view bytes);

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_TEMP_FOLDER_H_
