// Another program at work on the bank of the current folder: the
// multiple-choice entry screen run in a process of its own, for the tests of
// two programs at once.
#ifndef TALNO_TESTS_SUPPORT_ENTRY_PROGRAM_H_
#define TALNO_TESTS_SUPPORT_ENTRY_PROGRAM_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace talno::testing {

// Runs the entry screen once per element of `visits` (the keys of one
// visit) in a child process; its exit status is 0 when every visit returned
// normally.
pid_t StartEntryProgram(const std::vector<std::string>& visits);

// Waits for the child: its exit status, 128 + the signal that ended it, or
// -1 when it cannot be waited for.
int ExitStatusOf(pid_t pid);

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_ENTRY_PROGRAM_H_
