// The fault loop: every flow of the program (both entry screens with N and
// with Y, both generators of both kinds, both listings, the header maker)
// run again and again with one file call broken: for each kind of call the
// Nth one fails, once and from then on, for every N until the flow no
// longer reaches an Nth call; a write fault with every cut-back failing too;
// and a kill at every call. Each run must end normally or with the run-time
// error report, open nothing outside its folder, and leave a bank that reads
// back with every confirmed question, each with its own choices, and that
// takes the next question saved.
//
//   talno_fault_loop [--slice]
// --slice runs the kill at every write of one save of each kind and of an
// import's batched commit (import_faults.h), and the kill at every call of
// each of the editor's changes (edit_faults.h; the part `make test` runs).
// Prints the counts; exits 1 when a run broke a rule.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "platform/machine.h"
#include "probes/edit_faults.h"
#include "probes/import_faults.h"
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

enum class Bank { kNone, kTrueFalse, kMultipleChoice };

struct Flow {
  const char* name;
  Bank bank;         // the kind an entry flow writes; kNone for readers
  bool starts_over;  // "Y"
  std::string keys;  // from the title screen to the end of the program
  std::vector<std::string> new_ids;  // the questions it saves, in order
  std::vector<int> save_keys;        // the index of each save's "y"
};

// An entry flow: from the title to the entry screen, two questions saved,
// back to the title's menus and out.
Flow EntryFlow(const char* name, Bank bank, bool starts_over) {
  Flow flow{name, bank, starts_over, bank == Bank::kTrueFalse ? " 21" : " 11",
            {},   {}};
  flow.keys += starts_over ? "Y" : "N";
  for (int i = 1; i <= 2; ++i) {
    const std::string id =
        std::string(starts_over ? "y" : "n") + std::to_string(i);
    flow.keys +=
        bank == Bank::kTrueFalse
            ? "S" + id + "\r" + (i == 1 ? "t" : "f")
            : testing::EntryKeys(testing::SelfNamedQuestion(id, 5 - i));
    flow.save_keys.push_back(static_cast<int>(flow.keys.size()));
    flow.keys += i == 1 ? "yc" : "yq";
    flow.new_ids.push_back(id);
  }
  flow.keys += "55";
  return flow;
}

std::vector<Flow> Flows() {
  return {
      EntryFlow("true/false entry N", Bank::kTrueFalse, false),
      EntryFlow("true/false entry Y", Bank::kTrueFalse, true),
      EntryFlow("multiple-choice entry N", Bank::kMultipleChoice, false),
      EntryFlow("multiple-choice entry Y", Bank::kMultipleChoice, true),
      {"true/false fast printing",
       Bank::kNone,
       false,
       " 232\r1 3\rp55",
       {},
       {}},
      {"multiple-choice fast printing",
       Bank::kNone,
       false,
       " 132\r2 3\rp55",
       {},
       {}},
      {"true/false interactive",
       Bank::kNone,
       false,
       " 221\r1\rc2\r2\rqp55",
       {},
       {}},
      {"multiple-choice interactive",
       Bank::kNone,
       false,
       " 121\r1\rc2\r3\rqp55",
       {},
       {}},
      {"true/false listing", Bank::kNone, false, " 2455", {}, {}},
      {"multiple-choice listing", Bank::kNone, false, " 1455", {}, {}},
      {"header maker",
       Bank::kNone,
       false,
       " 32\rHead one\rHead two\r55",
       {},
       {}},
  };
}

std::vector<std::string> ReadIds(Bank bank, std::string& fault) {
  return ReadBankIds(bank == Bank::kMultipleChoice, fault);
}

bool StartsWith(const std::vector<std::string>& ids,
                const std::vector<std::string>& prefix, size_t& at) {
  if (ids.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (ids[i] != prefix[i]) return false;
  }
  at = prefix.size();
  return true;
}

// After a run of `flow` that saves: the questions saved before are kept,
// the confirmed ones follow in order, the choice files are in step, and the
// next question saved reads back with its own choices. Returns what broke,
// or "".
std::string CheckSavedBank(const Flow& flow, const ProgramRun& run,
                           const testing::TempFolder& folder,
                           FaultCounts& counts) {
  std::string broken;
  std::string fault;
  const std::vector<std::string> ids = ReadIds(flow.bank, fault);
  size_t at = 0;
  const bool kept_old = StartsWith(ids, kStartIds, at);
  if (!kept_old && !(flow.starts_over && (ids.empty() || ids[0][0] == 'y'))) {
    ++counts.lost;
    broken = "questions saved before are gone";
  }
  if (!kept_old) at = 0;
  size_t confirmed = 0;
  for (int key : flow.save_keys) {
    if (run.keys_read >= key + 2) ++confirmed;
  }
  std::vector<std::string> added(ids.begin() + static_cast<long>(at),
                                 ids.end());
  std::vector<std::string> typed(
      flow.new_ids.begin(),
      flow.new_ids.begin() +
          static_cast<long>(std::min(added.size(), flow.new_ids.size())));
  if (added.size() < confirmed || added != typed) {
    ++counts.lost;
    broken = "confirmed questions missing or out of order";
  }
  const std::string shape = testing::CheckBankFiles(folder.path(), false);
  if (!fault.empty() || !shape.empty()) {
    ++counts.misaligned;
    broken = fault + shape;
  }
  // The next question saved must read back with its own choices.
  std::string next = SaveNextQuestion(flow.bank == Bank::kMultipleChoice, ids);
  if (next.empty() && !testing::CheckBankFiles(folder.path(), true).empty()) {
    next = "debris left after the next save";
  }
  if (!next.empty()) {
    ++counts.misaligned;
    broken = next;
  }
  return broken;
}

// One run of `flow` on `host`; false (with a message) when it broke a rule.
bool CheckedRun(const Flow& flow, FaultyFileHost& host, FaultCounts& counts,
                const std::string& what) {
  testing::TempFolder folder;
  WriteStartBanks(folder);
  const auto before = BankFileBytes();
  const ProgramRun run = RunProgram(flow.keys, host);
  ++counts.runs;
  counts.faults += host.injected();
  std::string broken;
  for (const auto& [path, times] : host.opened()) {
    if (!IsProgramFile(path)) broken = "opened " + path;
  }
  if (run.end == RunEnd::kEnded && run.code != 0) {
    broken = "ended with status " + std::to_string(run.code);
  }
  if (run.end == RunEnd::kWaitingForKey) ++counts.other_end;
  if (flow.bank == Bank::kNone) {
    if (BankFileBytes() != before) broken = "a reader changed the bank";
  } else if (std::string saved = CheckSavedBank(flow, run, folder, counts);
             !saved.empty()) {
    broken = saved;
  }
  if (!broken.empty()) {
    std::printf("BROKEN  %s, %s: %s (run ended %d, code %d)\n", flow.name,
                what.c_str(), broken.c_str(), static_cast<int>(run.end),
                run.code);
    return false;
  }
  ++counts.survived;
  return true;
}

// Runs `flow` with the fault at every N until no Nth call is reached.
void EveryN(const Flow& flow, FileFault fault, bool truncate_fails,
            FaultCounts& counts, bool& ok, const std::string& what) {
  for (int n = 0; n < 100000; ++n) {
    fault.after = n;
    FaultyFileHost inner({.op = FileOp::kTruncate, .error = EIO});
    if (!truncate_fails) inner.Disarm();
    FaultyFileHost host(fault, inner);
    ok &= CheckedRun(flow, host, counts, what + " #" + std::to_string(n + 1));
    if (host.injected() == 0) break;
  }
}

int Main(int argc, char** argv) {
  const bool slice = argc > 1 && std::strcmp(argv[1], "--slice") == 0;
  bool ok = true;
  FaultCounts total;
  for (const Flow& flow : Flows()) {
    if (slice && (flow.bank == Bank::kNone || flow.starts_over)) continue;
    FaultCounts counts;
    if (slice) {
      EveryN(flow, {.op = FileOp::kWrite, .kill = true}, false, counts, ok,
             "kill at write");
    } else {
      for (const OpFault& op : kOpFaults) {
        EveryN(flow, {.op = op.op, .error = op.error, .once = true}, false,
               counts, ok, std::string(op.name) + " fails once");
        EveryN(flow, {.op = op.op, .error = op.error}, false, counts, ok,
               std::string(op.name) + " fails from then on");
      }
      EveryN(flow, {.op = FileOp::kWrite, .error = ENOSPC, .once = true}, true,
             counts, ok, "write fails, every ftruncate too");
      EveryN(flow, {.op = FileOp::kAny, .kill = true}, false, counts, ok,
             "kill at call");
    }
    std::printf(
        "%-32s runs %5d  faults %5d  survived %5d  misaligned %d  lost %d"
        "  (another way %d)\n",
        flow.name, counts.runs, counts.faults, counts.survived,
        counts.misaligned, counts.lost, counts.other_end);
    total.runs += counts.runs;
    total.faults += counts.faults;
    total.survived += counts.survived;
    total.misaligned += counts.misaligned;
    total.lost += counts.lost;
    total.other_end += counts.other_end;
  }
  ok &= RunEditFaults(slice);
  ok &= RunImportFaults(slice);
  std::printf(
      "%-32s runs %5d  faults %5d  survived %5d  misaligned %d  lost %d"
      "  (another way %d)\n",
      "total", total.runs, total.faults, total.survived, total.misaligned,
      total.lost, total.other_end);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace talno::probes

int main(int argc, char** argv) { return talno::probes::Main(argc, argv); }
