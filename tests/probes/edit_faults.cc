/*
 * Breaks one file call at a time in seven edits of the question bank and checks what the next save
 * makes of the remains. RunEditFaults first does each edit undisturbed to learn the question ids
 * before and after it; those two lists are the only results the faulted runs may end with. EveryN
 * repeats the edit with the fault one call later each time, and CheckedEdit judges each run in a
 * folder of its own. The journals are looked for by bare file name in the current folder, so a
 * run's TempFolder has to outlive its checks.
 */
#include "probes/edit_faults.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/question_bank.h"
#include "platform/machine.h"
#include "probes/probe_run.h"
#include "support/bank_check.h"
#include "support/faulty_file_host.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace talno::probes {
namespace {

using testing::FaultyFileHost;
using testing::FileFault;
using testing::FileOp;

struct EditFlow {
  const char* name;
  QuestionKind kind;
  // Called once for the undisturbed run and again for each faulted one, so it must carry no state
  // from one call to the next.
  std::function<void(Machine&)> change;
  // Before the change: a kept start-over and a bank of other questions.
  bool restores = false;
};

EditableQuestion SelfNamed(const std::string& id, int count) {
  const testing::StoredQuestion stored = testing::SelfNamedQuestion(id, count);
  return {stored.answer, stored.text, stored.choices};
}

// A change refused leaves the bank as before; the clean run of each flow
// shows that it is done.
void Expect(const EditOutcome& /*outcome*/) {}

std::vector<EditFlow> EditFlows() {
  return {
      {"true/false correction", QuestionKind::kTrueFalse,
       [](Machine& m) {
         Expect(
             ReplaceQuestion(m, QuestionKind::kTrueFalse, 2, {'T', "S7", {}}));
       }},
      {"true/false removal", QuestionKind::kTrueFalse,
       [](Machine& m) {
         Expect(RemoveQuestion(m, QuestionKind::kTrueFalse, 1));
       }},
      {"multiple-choice correction", QuestionKind::kMultipleChoice,
       [](Machine& m) {
         // Question 2 has three choices and so does its replacement, so the choice count stays the
         // same; the next flow takes question 1 from four choices to five.
         Expect(ReplaceQuestion(m, QuestionKind::kMultipleChoice, 2,
                                SelfNamed("7", 3)));
       }},
      {"choice-count change", QuestionKind::kMultipleChoice,
       [](Machine& m) {
         Expect(ReplaceQuestion(m, QuestionKind::kMultipleChoice, 1,
                                SelfNamed("8", 5)));
       }},
      {"multiple-choice removal", QuestionKind::kMultipleChoice,
       [](Machine& m) {
         Expect(RemoveQuestion(m, QuestionKind::kMultipleChoice, 2));
       }},
      {"putting back", QuestionKind::kMultipleChoice,
       [](Machine& m) {
         Expect(InsertQuestion(m, QuestionKind::kMultipleChoice, 1,
                               SelfNamed("9", 4)));
       }},
      {"restore of a start-over", QuestionKind::kMultipleChoice,
       [](Machine& m) {
         Expect(RestoreLastStartOver(m, QuestionKind::kMultipleChoice));
       },
       true},
  };
}

// The bank the loop starts from: true/false S1 to S3 and multiple-choice
// 1 (4 choices), 2 (3) and 3 (5); for a restore that bank is kept by a
// start-over and replaced by questions 4 (3 choices) and 5 (4).
void WriteStart(const EditFlow& flow, const testing::TempFolder& folder) {
  WriteStartBanks(folder);
  if (!flow.restores) return;
  testing::ScriptedTerminal terminal;
  testing::TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, PosixFileHost());
  // Has to come before the new bank is written over the files, or questions 4 and 5 would be kept
  // instead of 1 to 3. The two banks share no id, so a mixture of them cannot pass for either.
  KeepBankBeforeStartOver(machine, flow.kind);
  testing::BankBytes(
      {testing::SelfNamedQuestion("4", 3), testing::SelfNamedQuestion("5", 4)})
      .WriteTo(folder);
}

std::vector<std::string> Ids(const EditFlow& flow, std::string& fault) {
  return ReadBankIds(flow.kind == QuestionKind::kMultipleChoice, fault);
}

// The change on `host`, which may kill it or fail a call.
void RunChange(const EditFlow& flow, FileHost& host) {
  testing::ScriptedTerminal terminal;
  testing::TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, host);
  try {
    flow.change(machine);
  } catch (const RuntimeError&) {
    // A checked failure ends the program here; the files are as it left them.
  }
}

// Here runs includes the last run of each series, the one its fault no longer reaches, and broken
// counts runs that failed a check, not faults.
struct EditCounts {
  int runs = 0;
  int faults = 0;
  int broken = 0;
};

// One run with `fault`; what broke, or "".
std::string CheckedEdit(const EditFlow& flow, FaultyFileHost& host,
                        const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  // A new folder with the same start bank makes the Nth file call of one run match the Nth of the
  // next, so moving the fault on by one leaves no call out.
  testing::TempFolder folder;
  WriteStart(flow, folder);
  // Whether the change was finished, refused or cut off is not asked here; only the files it
  // leaves are judged.
  RunChange(flow, host);
  for (const auto& [path, times] : host.opened()) {
    if (!IsProgramFile(path)) return "opened " + path;
  }
  // The next program to take the lock: an entry screen adding a question.
  const ProgramRun run =
      RunProgram(NextSaveKeys(flow.kind == QuestionKind::kMultipleChoice),
                 PosixFileHost());
  if (run.end != RunEnd::kEnded)
    return "the next save did not end: " + run.report;
  if (std::filesystem::exists("tfquest.journal") ||
      std::filesystem::exists("mcquest.journal")) {
    return "a journal was left after the next save";
  }
  // The ids are read only after the next save, since an unfinished change may still be waiting in
  // a journal until then.
  std::string fault;
  std::vector<std::string> ids = Ids(flow, fault);
  if (!fault.empty()) return fault;
  if (ids.empty() || ids.back() != "next")
    return "the next question is missing";
  // With the added question taken off, the rest must equal one whole list. For the multiple-choice
  // correction that is 1, 2, 3 or 1, 7, 3; a shorter or mixed list fails.
  ids.pop_back();
  if (ids != before && ids != after) return "neither as before nor as after";
  // Matching ids do not show that the choice files agree with the questions, so the files
  // themselves are checked last.
  return testing::CheckBankFiles(folder.path(), true);
}

void EveryN(const EditFlow& flow, FileFault fault,
            const std::vector<std::string>& before,
            const std::vector<std::string>& after, EditCounts& counts,
            const std::string& what) {
  // The bound only stops a series whose fault never runs out; the normal way out is the break
  // below.
  for (int n = 0; n < 100000; ++n) {
    // Counts the calls let through first: 0 breaks the first call, which the report prints as #1.
    fault.after = n;
    FaultyFileHost host(fault);
    const std::string broken = CheckedEdit(flow, host, before, after);
    ++counts.runs;
    counts.faults += host.injected();
    if (!broken.empty()) {
      ++counts.broken;
      std::printf("BROKEN  %s, %s #%d: %s\n", flow.name, what.c_str(), n + 1,
                  broken.c_str());
    }
    // Nothing was broken, so the flow makes no more than n calls of this kind and a larger n would
    // only repeat this run. With 12 such calls, n goes from 0 to 12 and the thirteenth run is the
    // clean one. A broken run does not end the series.
    if (host.injected() == 0) break;
  }
}

}  // namespace

bool RunEditFaults(bool slice) {
  // Each kind of call is paired with the error code it is made to fail with.
  static const struct {
    const char* name;
    FileOp op;
    int error;
  } kFailsOnce[] = {
      {"write", FileOp::kWrite, ENOSPC},     {"open", FileOp::kOpen, EACCES},
      {"read", FileOp::kRead, EIO},          {"lseek", FileOp::kSeek, EIO},
      {"ftruncate", FileOp::kTruncate, EIO}, {"fsync", FileOp::kSync, EIO},
      {"close", FileOp::kClose, EIO},        {"names", FileOp::kName, EIO},
  };
  bool ok = true;
  for (const EditFlow& flow : EditFlows()) {
    std::vector<std::string> before;
    std::vector<std::string> after;
    {
      // The undisturbed run goes through the real file host and supplies both lists. Its folder
      // ends with this scope, before the faulted runs make theirs.
      testing::TempFolder folder;
      WriteStart(flow, folder);
      std::string fault;
      before = Ids(flow, fault);
      RunChange(flow, PosixFileHost());
      after = Ids(flow, fault);
      // If the change altered nothing, before and after would be the same list and the faulted
      // runs could not tell a finished change from a refused one, so the flow is reported and
      // skipped.
      if (!fault.empty() || before == after) {
        std::printf("BROKEN  %s: the change itself (%s)\n", flow.name,
                    fault.c_str());
        ok = false;
        continue;
      }
    }
    EditCounts counts;
    EveryN(flow, {.op = FileOp::kAny, .kill = true}, before, after, counts,
           "kill at call");
    if (!slice) {
      // Only one call fails and the later ones work, so the change can go on to its own error
      // handling, which a kill never lets it reach.
      for (const auto& op : kFailsOnce) {
        EveryN(flow, {.op = op.op, .error = op.error, .once = true}, before,
               after, counts, std::string(op.name) + " fails once");
      }
    }
    std::printf("%-32s runs %5d  faults %5d  broken %d\n", flow.name,
                counts.runs, counts.faults, counts.broken);
    // A broken flow marks the whole result as failed, but the remaining flows still run and print
    // their counts.
    ok &= counts.broken == 0;
  }
  return ok;
}

}  // namespace talno::probes
