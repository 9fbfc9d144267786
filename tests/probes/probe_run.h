// The whole program run in-process on the scripted console, for the probes:
// the fault loop and the key fuzzer. A run starts at the title screen in a
// folder of its own and ends when the program ends, fails with the run-time
// error, or waits for a key the script does not hold.
#ifndef TALNO_TESTS_PROBES_PROBE_RUN_H_
#define TALNO_TESTS_PROBES_PROBE_RUN_H_

#include <map>
#include <string>
#include <vector>

#include "platform/files/file_host.h"

namespace talno::probes {

enum class RunEnd { kEnded, kRuntimeError, kWaitingForKey };

struct ProgramRun {
  RunEnd end = RunEnd::kEnded;
  int code = 0;        // the exit status or the run-time error's number
  int keys_read = 0;   // how far into the script the program got
  std::string report;  // a run-time error's report
};

// Runs the program from its title screen on `keys`, with its files through
// `host`, in the current folder; with `editor`, the bank editor instead (as
// talno edit runs it).
ProgramRun RunProgram(const std::string& keys, FileHost& host,
                      bool editor = false);

// The names the program may open in its folder (and "." to sync it).
bool IsProgramFile(const std::string& path);

// The questions of one kind in the current folder, in code order, by their
// ids (true/false texts "S<id>", multiple-choice self-named questions), read
// with the program's readers; `fault` names what is wrong with the bank.
std::vector<std::string> ReadBankIds(bool multiple_choice, std::string& fault);

// The bytes of every bank file in the current folder (missing ones absent).
std::map<std::string, std::string> BankFileBytes();

}  // namespace talno::probes

#endif  // TALNO_TESTS_PROBES_PROBE_RUN_H_
