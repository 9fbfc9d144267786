#include "probes/import_faults.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A kind whose question file is not there has no questions (its choice
// files, if any, are what a new bank's commit left before it).
std::vector<std::string> ReadIds(Bank bank, std::string& fault) {
  if (!std::filesystem::exists(bank == Bank::kMultipleChoice
                                   ? kMultipleChoiceQuestionFile
                                   : kTrueFalseQuestionFile)) {
    return {};
  }
  return ReadBankIds(bank == Bank::kMultipleChoice, fault);
}

// The import of the batch flow: two true/false and two multiple-choice
// questions, self-named as the entry flows' are (the right choice of "Qi1"
// and "Qi2" is c, as SelfNamedQuestion gives it).
constexpr char kImportedGift[] =
    "Si1 {T}\n\nSi2 {F}\n\n"
    "Qi1 {~Qi1/1 ~Qi1/2 =Qi1/3 ~Qi1/4}\n\n"
    "Qi2 {~Qi2/1 ~Qi2/2 =Qi2/3}\n";

// An import whose lines spill from the staging buffers into the staging
// files, so that they go into the bank by the kernel copy: 700 questions of
// each kind, self-named by ids of 100 characters (about 70 KiB of lines in
// each question file, 220 KiB of choices).
struct LargeImport {
  std::string gift;
  std::vector<std::string> ids;
};

const LargeImport& Large() {
  static const LargeImport large = [] {
    LargeImport made;
    for (int k = 1; k <= 700; ++k) {
      std::string id = "i" + std::to_string(k);
      id.resize(100, 'x');
      made.ids.push_back(id);
      made.gift += "S" + id + " {T}\n\n";
    }
    for (const std::string& id : made.ids) {
      const testing::StoredQuestion question =
          testing::SelfNamedQuestion(id, 3);
      made.gift += question.text + " {";
      for (size_t k = 0; k < question.choices.size(); ++k) {
        made.gift +=
            (question.answer == static_cast<char>('a' + k) ? "=" : "~") +
            question.choices[k] + " ";
      }
      made.gift += "}\n\n";
    }
    return made;
  }();
  return large;
}

// The folder the staged lines go to where the bank's folder cannot make
// an unlinked file for them: TMPDIR, else /tmp.
bool IsStagingFolder(const std::string& path) {
  const char* tmp = std::getenv("TMPDIR");
  return path == (tmp != nullptr && *tmp != 0 ? tmp : "/tmp");
}

// Whether `ids` is `old`, or `old` and then every one of `added`.
bool AsBeforeOrWhole(const std::vector<std::string>& ids,
                     const std::vector<std::string>& old,
                     const std::vector<std::string>& added, bool& whole) {
  std::vector<std::string> with = old;
  with.insert(with.end(), added.begin(), added.end());
  whole = ids == with;
  return ids == old || whole;
}

// One batched import on `host` of `gift`, which adds the questions `ids` of
// each kind, to the start banks or into an empty folder; false (with a
// message) when it broke a rule.
bool CheckedImport(FaultyFileHost& host, const std::string& gift,
                   const std::vector<std::string>& ids, bool into_empty,
                   FaultCounts& counts, const std::string& what) {
  testing::TempFolder folder;
  if (!into_empty) WriteStartBanks(folder);
  const std::vector<std::string> old =
      into_empty ? std::vector<std::string>{} : kStartIds;
  IoStatus io;
  AddedCodes added;
  std::string broken;
  try {
    AddToBank(host, io, ParseGift(gift).questions, added);
  } catch (const RuntimeError&) {
    // Checked below: the bank must be as before or whole, kind by kind.
  }
  ++counts.runs;
  counts.faults += host.injected();
  for (const auto& [path, times] : host.opened()) {
    if (!IsProgramFile(path) && !IsStagingFolder(path)) {
      broken = "opened " + path;
    }
  }
  std::string fault;
  bool whole = false;
  // The self-named questions' ids: "i1" and "i2" for the imported ones. A
  // run that was not killed tells what it added: the kinds now whole.
  const bool told = !host.dead();
  const auto count = static_cast<int64_t>(ids.size());
  if (!AsBeforeOrWhole(ReadIds(Bank::kTrueFalse, fault), old, ids, whole) ||
      (told && whole != (added.true_false.count == count))) {
    ++counts.lost;
    broken = "true/false bank neither as before nor whole, or told otherwise";
  }
  if (!AsBeforeOrWhole(ReadIds(Bank::kMultipleChoice, fault), old, ids,
                       whole) ||
      (told && whole != (added.multiple_choice.count == count))) {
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
    const bool multiple_choice = bank == Bank::kMultipleChoice;
    const bool first_time = !std::filesystem::exists(
        multiple_choice ? kMultipleChoiceQuestionFile : kTrueFalseQuestionFile);
    const std::string next = SaveNextQuestion(
        multiple_choice, ReadIds(bank, before_fault), first_time);
    if (!next.empty()) {
      ++counts.misaligned;
      broken = next;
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

// The batched imports, the small one and the large one, to the start banks
// and into an empty folder, each with the fault at every N until no Nth
// call is reached.
void EveryNOfImport(FileFault fault, FaultCounts& counts, bool& ok,
                    const std::string& what) {
  const std::vector<std::string> small_ids = {"i1", "i2"};
  for (const bool into_empty : {false, true}) {
    for (const bool large : {false, true}) {
      const std::string& gift = large ? Large().gift : kImportedGift;
      const std::vector<std::string>& ids = large ? Large().ids : small_ids;
      for (int n = 0; n < 100000; ++n) {
        fault.after = n;
        FaultyFileHost host(fault);
        ok &= CheckedImport(host, gift, ids, into_empty, counts,
                            what + (large ? ", large" : "") +
                                (into_empty ? ", into an empty folder" : "") +
                                " #" + std::to_string(n + 1));
        if (host.injected() == 0) break;
      }
    }
  }
}

}  // namespace

bool RunImportFaults(bool slice) {
  bool ok = true;
  FaultCounts counts;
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
