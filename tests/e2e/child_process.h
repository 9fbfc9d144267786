// The program as a child process of a test: the options it is started
// with, its environment, the exec in its folder, its exit status, and
// writing to it.
#ifndef TALNO_TESTS_E2E_CHILD_PROCESS_H_
#define TALNO_TESTS_E2E_CHILD_PROCESS_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talno::e2e {

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultTimeout{5000};

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  // Environment of the program: these and nothing else (no inherited LC_*).
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  // Set TALNO_PRINTER when given.
  std::optional<std::string> printer;
  // Further variables, e.g. {"LC_ALL", "C"}.
  std::map<std::string, std::string> extra_env;
  // The program to run; the built talno by default.
  std::string binary = TALNO_BINARY;
  // Its arguments after its name.
  std::vector<std::string> arguments;
  // Standard input from /dev/null instead of the terminal (output and
  // errors still go to the terminal).
  bool stdin_from_null = false;
  // The terminal honours the window-size request (CSI 8 ; rows ; columns t)
  // as xterm-like emulators do: it takes that size at once.
  bool honour_size_request = false;
};

// Ends the test program at once with `what` and errno on standard error:
// the harness itself has failed.
[[noreturn]] void Fatal(const char* what);

// The exit status of a waitpid status: 128 + the signal for a signal.
int StatusOf(int wait_status);

// The environment the program gets, as "NAME=value" strings.
std::vector<std::string> Environment(const SessionOptions& options);

// In the forked child: into `folder`, then exec `binary` (exit status 126
// or 127 when either fails). Only async-signal-safe calls; the vectors are
// built before the fork.
[[noreturn]] void ExecIn(const std::string& folder, const std::string& binary,
                         std::vector<char*>& argv, std::vector<char*>& envp);

// NUL-terminated pointer arrays over strings that outlive them.
std::vector<char*> Pointers(std::vector<std::string>& strings);

// Writes all of `bytes` to the non-blocking `fd` that leads to the program;
// stops without a word once the program is gone (its exit tells the test).
void WriteToChild(int fd, std::string_view bytes);

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_CHILD_PROCESS_H_
