// The whole program run in-process on the scripted console, for the probes:
// the fault loop and the key fuzzer. A run starts at the title screen in a
// folder of its own and ends when the program ends, fails with the run-time
// error, or waits for a key the script does not hold. With it, what the
// fault loop's parts share: the bank they start from, the calls they break,
// their counts and the save that must follow every run.
#ifndef TALNO_TESTS_PROBES_PROBE_RUN_H_
#define TALNO_TESTS_PROBES_PROBE_RUN_H_

#include <map>
#include <string>
#include <vector>

#include "platform/files/file_host.h"
#include "support/faulty_file_host.h"
#include "support/temp_folder.h"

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
// with the program's readers under the shared lock they take (which rolls a
// left-over journal back first); `fault` names what is wrong with the bank.
std::vector<std::string> ReadBankIds(bool multiple_choice, std::string& fault);

// The bank the fault runs start from: true/false "S1" to "S3" and the
// self-named multiple-choice questions 1 (4 choices), 2 (3) and 3 (5); the
// ids of either kind are kStartIds.
void WriteStartBanks(const testing::TempFolder& folder);
extern const std::vector<std::string> kStartIds;

// One more question, "next", saved on the entry screen of its kind by a run
// on the real files; what broke ("" when it read back last after
// `ids_before`, the run ended normally and the bank reads without a fault).
// With `first_time`, the kind's bank is not there: "N" is told so, and any
// key goes on.
std::string SaveNextQuestion(bool multiple_choice,
                             const std::vector<std::string>& ids_before,
                             bool first_time = false);
// The keys of that run, from the title screen to the end of the program.
std::string NextSaveKeys(bool multiple_choice, bool first_time = false);

// A kind of file call made to fail, with the error it fails with.
struct OpFault {
  const char* name;
  testing::FileOp op;
  int error;
};
// Every kind of call the program makes on its bank.
extern const std::vector<OpFault> kOpFaults;

struct FaultCounts {
  int runs = 0;
  int faults = 0;      // calls made to fail (or killed at)
  int survived = 0;    // runs that kept every rule
  int misaligned = 0;  // banks that read back a question with others' parts
  int lost = 0;        // confirmed questions missing
  int other_end = 0;   // runs left waiting for a key (a tested failure
                       // sent the screen another way)
};

// The bytes of every bank file in the current folder (missing ones absent).
std::map<std::string, std::string> BankFileBytes();

}  // namespace talno::probes

#endif  // TALNO_TESTS_PROBES_PROBE_RUN_H_
