/*
 * Forks a child that plays each visit's keys on a fresh terminal, printer and machine, and turns
 * its end into one number for the parent.
 */
#include "support/entry_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include "bank/entry_screens.h"
#include "platform/machine.h"
#include "support/scripted_terminal.h"
#include "support/test_printer.h"

namespace talno::testing {

pid_t StartEntryProgram(const std::vector<std::string>& visits) {
  const pid_t pid = ::fork();
  // The parent leaves here, also with -1 when fork fails. The child must never return into its
  // copy of the test runner.
  if (pid != 0) return pid;
  int status = 0;
  try {
    for (const std::string& keys : visits) {
      ScriptedTerminal terminal;
      TestPrinterDevice printer;
      Machine machine(terminal, &printer, 0, PosixFileHost());
      terminal.Type(keys);
      EnterMultipleChoiceQuestions(machine);
    }
  } catch (...) {
    status = 1;
  }
  ::_exit(status);
}

int ExitStatusOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace talno::testing
