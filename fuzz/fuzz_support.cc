/*
 * Backs the fuzz targets with file writes in a temporary current folder, input cutting and a fatal
 * property check. The folder's path is the one shared state: EnterWorkFolder sets it, and the exit
 * handler deletes what it names. Relative names land in that folder only once EnterWorkFolder has
 * run.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace talno::fuzz {

namespace {

std::string& WorkFolder() {
  static std::string folder;
  return folder;
}

// At the end of the process: the work folder goes, whatever it holds.
void RemoveWorkFolder() {
  std::error_code ignored;  // nothing to report at exit
  std::filesystem::remove_all(WorkFolder(), ignored);
}

}  // namespace

void EnterWorkFolder() {
  if (!WorkFolder().empty()) return;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "talno-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's in place, so chdir already sees the real name.
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("talno fuzz: work folder");
    std::abort();
  }
  WorkFolder() = pattern;
  // The path string was constructed before this registration, so it is destroyed only after the
  // handler has used it.
  Expect(std::atexit(RemoveWorkFolder) == 0, "registering the clean-up");
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still shows in fail().
  out.close();
  Expect(!out.fail(), "writing a file into the work folder");
}

void RemoveFile(const std::string& name) {
  std::error_code ignored;  // a file that is not there is the wanted state
  std::filesystem::remove(name, ignored);
}

void Expect(bool holds, const char* what) {
  if (holds) return;
  (void)std::fprintf(stderr, "talno fuzz: property broken: %s\n", what);
  // abort runs no atexit handlers, so the work folder stays behind.
  std::abort();
}

std::string_view Piece(std::string_view input, std::string_view separator,
                       size_t index) {
  for (size_t i = 0; i < index; ++i) {
    const size_t at = input.find(separator);
    if (at == std::string_view::npos) return {};
    input.remove_prefix(at + separator.size());
  }
  // With no separator left, find gives npos and the whole rest is returned: "a|||b" at index 1
  // gives "b".
  return input.substr(0, input.find(separator));
}

}  // namespace talno::fuzz
