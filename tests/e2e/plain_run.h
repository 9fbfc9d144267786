#ifndef TALNO_TESTS_E2E_PLAIN_RUN_H_
#define TALNO_TESTS_E2E_PLAIN_RUN_H_

#include <string>
#include <vector>

namespace talno::e2e {

// The program run without a terminal: standard input from /dev/null,
// standard output and error to pipes, the given arguments after its name.
struct PlainRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};
PlainRun RunWithoutTerminal(const std::string& working_folder,
                            const std::string& binary = TALNO_BINARY,
                            const std::vector<std::string>& arguments = {});

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_PLAIN_RUN_H_
