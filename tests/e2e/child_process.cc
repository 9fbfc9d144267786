/*
 * Prepares, starts and feeds a program that runs as a child of a test, and turns its end into one
 * number. The environment strings are built first, then the pointer arrays over them, and only
 * then comes the fork, after which the child does nothing but change folder and exec.
 */
#include "e2e/child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace talno::e2e {

[[noreturn]] void Fatal(const char* what) {
  std::perror(what);
  std::abort();
}

int StatusOf(int wait_status) {
  // SIGTERM, 15, gives 143, as in a shell; a child that is merely stopped gives -1.
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

std::vector<std::string> Environment(const SessionOptions& options) {
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"},
      {"TERM", options.term},
      {"LANG", options.lang},
  };
  if (options.printer) env["TALNO_PRINTER"] = *options.printer;
  // Under `make coverage` the program's profile goes where the others go,
  // and under `make sanitize` the program takes the sanitizers' settings.
  for (const char* name :
       {"LLVM_PROFILE_FILE", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    // An unset variable is left out, not passed on as empty.
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  // Applied last, so a test can replace any value above.
  for (const auto& [name, value] : options.extra_env) env[name] = value;
  std::vector<std::string> entries;
  entries.reserve(env.size());
  for (const auto& [name, value] : env) {
    std::string entry = name;
    entry += '=';
    entry += value;
    entries.push_back(std::move(entry));
  }
  return entries;
}

[[noreturn]] void ExecIn(const std::string& folder, const std::string& binary,
                         std::vector<char*>& argv, std::vector<char*>& envp) {
  // _exit skips the exit handlers and buffered output the child inherited from the test.
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  ::execve(binary.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  // These point into the strings themselves, so changing or moving the vector's contents
  // afterwards would leave them dangling.
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void WriteToChild(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        (void)::poll(&p, 1, 100);  // only a wait: the write is tried again
        continue;
      }
      return;  // the program is gone; its exit tells the test
    }
    // A write may take only part: with 4 of 10 bytes taken, the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace talno::e2e
