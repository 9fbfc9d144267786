#include "probes/import_faults.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "exchange/bank_exchange.h"
#include "exchange/gift_format.h"
#include "platform/files/file_lock.h"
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

enum class Bank { kTrueFalse, kMultipleChoice };

const char kTrueFalseBank[] = "T S1\r\nF S2\r\nT S3\r\n";
const std::vector<std::string> kTrueFalseIds = {"1", "2", "3"};
const std::vector<std::string> kMultipleChoiceIds = {"1", "2", "3"};

void WriteBanks(const testing::TempFolder& folder) {
  folder.Write("tfquest.dat", kTrueFalseBank);
  testing::BankBytes({testing::SelfNamedQuestion("1", 4),
                      testing::SelfNamedQuestion("2", 3),
                      testing::SelfNamedQuestion("3", 5)})
      .WriteTo(folder);
}

// The questions of one kind in code order, by their ids; `fault` names what
// is wrong with the bank.
std::vector<std::string> ReadIds(Bank bank, std::string& fault) {
  testing::ScriptedTerminal terminal;
  testing::TestPrinterDevice printer;
  Machine machine(terminal, &printer, 0, PosixFileHost());
  std::vector<std::string> ids;
  try {
    if (bank == Bank::kMultipleChoice) {
      testing::BankReadBack read = testing::ReadBackMultipleChoiceBank(machine);
      fault = read.fault;
      return read.ids;
    }
    // Under the lock every reader takes, which rolls a left-over journal
    // back first.
    FileLock lock(machine.files, machine.io, kTrueFalseQuestionFile,
                  FileLock::Mode::kShared);
    TextFile file(machine, kTrueFalseQuestionFile);
    file.Reset();
    TrueFalseQuestion question;
    while (ReadNextTrueFalseQuestion(file, question)) {
      if (question.text.rfind(" S", 0) != 0) {
        fault = "true/false line \"" + question.text + "\"";
        break;
      }
      ids.push_back(question.text.substr(2));
    }
  } catch (const RuntimeError& error) {
    fault = error.what();
  }
  return ids;
}

struct Counts {
  int runs = 0;
  int faults = 0;      // calls made to fail (or killed at)
  int survived = 0;    // runs that kept every rule
  int misaligned = 0;  // banks that read back a question with others' parts
  int lost = 0;        // confirmed questions missing
  int other_end = 0;   // runs left waiting for a key (a tested failure
                       // sent the screen another way)
};

// The import of the batch flow: two true/false and two multiple-choice
// questions, self-named as the entry flows' are (the right choice of "Qi1"
// and "Qi2" is c, as SelfNamedQuestion gives it).
constexpr char kImportedGift[] =
    "Si1 {T}\n\nSi2 {F}\n\n"
    "Qi1 {~Qi1/1 ~Qi1/2 =Qi1/3 ~Qi1/4}\n\n"
    "Qi2 {~Qi2/1 ~Qi2/2 =Qi2/3}\n";

// Whether `ids` is `old`, or `old` and then every one of `added`.
bool AsBeforeOrWhole(const std::vector<std::string>& ids,
                     const std::vector<std::string>& old,
                     const std::vector<std::string>& added, bool& whole) {
  std::vector<std::string> with = old;
  with.insert(with.end(), added.begin(), added.end());
  whole = ids == with;
  return ids == old || whole;
}

// One batched import on `host`; false (with a message) when it broke a rule.
bool CheckedImport(FaultyFileHost& host, Counts& counts,
                   const std::string& what) {
  testing::TempFolder folder;
  WriteBanks(folder);
  IoStatus io;
  AddedCodes added;
  std::string broken;
  try {
    AddToBank(host, io, ParseGift(kImportedGift).questions, added);
  } catch (const RuntimeError&) {
    // Checked below: the bank must be as before or whole, kind by kind.
  }
  ++counts.runs;
  counts.faults += host.injected();
  for (const auto& [path, times] : host.opened()) {
    if (!IsProgramFile(path)) broken = "opened " + path;
  }
  std::string fault;
  bool whole = false;
  // The self-named questions' ids: "i1" and "i2" for the imported ones. A
  // run that was not killed tells what it added: the kinds now whole.
  const bool told = !host.dead();
  if (!AsBeforeOrWhole(ReadIds(Bank::kTrueFalse, fault), kTrueFalseIds,
                       {"i1", "i2"}, whole) ||
      (told && whole != (added.true_false.count == 2))) {
    ++counts.lost;
    broken = "true/false bank neither as before nor whole, or told otherwise";
  }
  if (!AsBeforeOrWhole(ReadIds(Bank::kMultipleChoice, fault),
                       kMultipleChoiceIds, {"i1", "i2"}, whole) ||
      (told && whole != (added.multiple_choice.count == 2))) {
    ++counts.lost;
    broken =
        "multiple-choice bank neither as before nor whole, or told otherwise";
  }
  const std::string shape = testing::CheckBankFiles(folder.path(), false);
  if (!fault.empty() || !shape.empty()) {
    ++counts.misaligned;
    broken = fault + shape;
  }
  // The next question saved on each entry screen reads back after them.
  for (const Bank bank : {Bank::kTrueFalse, Bank::kMultipleChoice}) {
    std::string before_fault;
    std::vector<std::string> expected = ReadIds(bank, before_fault);
    expected.emplace_back("next");
    const std::string next =
        bank == Bank::kTrueFalse
            ? " 21NSnext\rtyq55"
            : " 11N" +
                  testing::EntryKeys(testing::SelfNamedQuestion("next", 4)) +
                  "yq55";
    const ProgramRun after = RunProgram(next, PosixFileHost());
    std::string after_fault;
    if (after.end != RunEnd::kEnded || ReadIds(bank, after_fault) != expected ||
        !after_fault.empty()) {
      ++counts.misaligned;
      broken =
          "the next question did not read back after the import " + after_fault;
    }
  }
  if (!testing::CheckBankFiles(folder.path(), true).empty()) {
    ++counts.misaligned;
    broken = "debris left after the next saves";
  }
  if (!broken.empty()) {
    std::printf("BROKEN  batched import, %s: %s\n", what.c_str(),
                broken.c_str());
    return false;
  }
  ++counts.survived;
  return true;
}

// The batched import with the fault at every N until no Nth call is
// reached.
void EveryNOfImport(FileFault fault, Counts& counts, bool& ok,
                    const std::string& what) {
  for (int n = 0; n < 100000; ++n) {
    fault.after = n;
    FaultyFileHost host(fault);
    ok &= CheckedImport(host, counts, what + " #" + std::to_string(n + 1));
    if (host.injected() == 0) break;
  }
}

struct OpFault {
  const char* name;
  FileOp op;
  int error;
};

const OpFault kOpFaults[] = {
    {"write", FileOp::kWrite, ENOSPC},     {"open", FileOp::kOpen, EACCES},
    {"read", FileOp::kRead, EIO},          {"lseek", FileOp::kSeek, EIO},
    {"ftruncate", FileOp::kTruncate, EIO}, {"fsync", FileOp::kSync, EIO},
    {"close", FileOp::kClose, EIO},        {"flock", FileOp::kLock, EINVAL},
    {"fstat", FileOp::kStat, EIO},         {"fcntl", FileOp::kFlags, EINVAL},
};

}  // namespace

bool RunImportFaults(bool slice) {
  bool ok = true;
  Counts counts;
  if (slice) {
    EveryNOfImport({.op = FileOp::kWrite, .kill = true}, counts, ok,
                   "kill at write");
  } else {
    for (const OpFault& op : kOpFaults) {
      EveryNOfImport({.op = op.op, .error = op.error, .once = true}, counts, ok,
                     std::string(op.name) + " fails once");
      EveryNOfImport({.op = op.op, .error = op.error}, counts, ok,
                     std::string(op.name) + " fails from then on");
    }
    EveryNOfImport({.op = FileOp::kAny, .kill = true}, counts, ok,
                   "kill at call");
  }
  std::printf(
      "%-32s runs %5d  faults %5d  survived %5d  misaligned %d  lost %d\n",
      "batched import", counts.runs, counts.faults, counts.survived,
      counts.misaligned, counts.lost);
  return ok;
}

}  // namespace talno::probes
