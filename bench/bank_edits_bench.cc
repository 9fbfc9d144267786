// Opening a full bank for the editor (32767 questions of each kind, every
// text 126 characters, multiple choice with counts 3, 4 and 5 mixed) against
// reading its files once, and what one correction costs, timed in the same
// iterations.
//
// Counters of BM_OpenEditableBank, per opening:
//   open_ms       ReadEditableBank: the lock, the files read whole, the scan
//   read_once_ms  the kind's files read with read(2) in 64 KiB blocks
//   readers_ms    the program's readers reading the whole bank in code
//                 order (ReadNext...Question, with the choices)
//   kept_ms       the same, every question kept in memory as it is read
//   ratio         open_ms / read_once_ms
//   ratio_to_kept open_ms / kept_ms: the bank read once into memory by the
//                 program's own readers (the goal: within 1.2)
// Counters of BM_Correction, per correction of a question in the middle of
// the bank (its text; or its text and its answer, for multiple choice its
// choice count, so that its group moves to another choice file), made there
// and back alternately:
//   syncs         fdatasync and folder fsync calls the correction made
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/question_bank.h"
#include "platform/files/text_file.h"
#include "platform/machine.h"
#include "support/full_bank.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace {

using Clock = std::chrono::steady_clock;
using talno::EditableQuestion;
using talno::QuestionKind;

constexpr int kQuestions = talno::testing::kFullBankQuestions;

const std::vector<std::string>& FileNames(QuestionKind kind) {
  static const std::vector<std::string> tf = {"tfquest.dat"};
  static const std::vector<std::string> mc = {"mcquest.dat", "mcchoice.001",
                                              "mcchoice.002", "mcchoice.003"};
  return kind == QuestionKind::kTrueFalse ? tf : mc;
}

struct Bench {
  talno::testing::TempFolder folder;  // the current folder while benching
  talno::testing::ScriptedTerminal terminal;
  talno::testing::TestPrinterDevice printer;
  talno::Machine machine{terminal, &printer, 0, talno::PosixFileHost()};
};

Bench& TheBench() {
  static Bench bench;
  static const bool written = [] {
    const talno::testing::FullBank bank = talno::testing::MakeFullBank();
    bench.folder.Write("tfquest.dat", bank.true_false);
    bank.multiple_choice.WriteTo(bench.folder);
    return true;
  }();
  (void)written;
  return bench;
}

double Millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

size_t ReadOnce(QuestionKind kind) {
  static char block[64 * 1024];
  size_t total = 0;
  for (const std::string& name : FileNames(kind)) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    ssize_t got = 0;
    while ((got = ::read(fd, block, sizeof block)) > 0) total += got;
    ::close(fd);
  }
  return total;
}

// The readers' pass; with `keep`, every question kept in memory as read.
size_t ReadWithReaders(talno::Machine& machine, QuestionKind kind, bool keep) {
  size_t questions = 0;
  if (kind == QuestionKind::kTrueFalse) {
    std::vector<talno::TrueFalseQuestion> kept;
    talno::TextFile bank(machine, talno::kTrueFalseQuestionFile);
    bank.Reset();
    talno::TrueFalseQuestion question;
    while (talno::ReadNextTrueFalseQuestion(bank, question)) {
      ++questions;
      if (keep) kept.push_back(question);
    }
    bank.Close();
    return questions;
  }
  std::vector<talno::MultipleChoiceQuestion> kept;
  talno::MultipleChoiceFiles bank = talno::MultipleChoiceFiles::Bank(machine);
  for (talno::TextFile* file : bank.All()) file->Reset();
  talno::MultipleChoiceQuestion question;
  while (talno::ReadNextMultipleChoiceQuestion(bank, question)) {
    ++questions;
    if (keep) kept.push_back(question);
  }
  for (talno::TextFile* file : bank.All()) file->Close();
  return questions;
}

void BM_OpenEditableBank(benchmark::State& state) {
  const auto kind = static_cast<QuestionKind>(state.range(0));
  Bench& bench = TheBench();
  Clock::duration open{};
  Clock::duration read_once{};
  Clock::duration readers{};
  Clock::duration kept{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const talno::EditableBank bank =
        talno::ReadEditableBank(bench.machine, kind);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(ReadOnce(kind));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(ReadWithReaders(bench.machine, kind, false));
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(ReadWithReaders(bench.machine, kind, true));
    const auto t4 = Clock::now();
    if (bank.questions.size() != kQuestions || !bank.stopped.empty()) {
      state.SkipWithError("the bank did not read whole");
      return;
    }
    open += t1 - t0;
    read_once += t2 - t1;
    readers += t3 - t2;
    kept += t4 - t3;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = Millis(open) / n;
  state.counters["read_once_ms"] = Millis(read_once) / n;
  state.counters["readers_ms"] = Millis(readers) / n;
  state.counters["kept_ms"] = Millis(kept) / n;
  state.counters["ratio"] = Millis(open) / Millis(read_once);
  state.counters["ratio_to_kept"] = Millis(open) / Millis(kept);
}
BENCHMARK(BM_OpenEditableBank)
    ->Arg(static_cast<int>(QuestionKind::kTrueFalse))
    ->Arg(static_cast<int>(QuestionKind::kMultipleChoice))
    ->Unit(benchmark::kMillisecond);

// range(1): 0 corrects the text alone, 1 also the answer and, for multiple
// choice, the choice count.
void BM_Correction(benchmark::State& state) {
  const auto kind = static_cast<QuestionKind>(state.range(0));
  const bool moves = state.range(1) != 0;
  Bench& bench = TheBench();
  const int code = kQuestions / 2;
  const EditableQuestion opening =
      talno::ReadEditableBank(bench.machine, kind).questions[code - 1];
  EditableQuestion changed = opening;
  changed.text[0] = changed.text[0] == 'X' ? 'Y' : 'X';
  if (moves && kind == QuestionKind::kMultipleChoice) {
    changed.choices.resize(opening.choices.size() == 5 ? 3 : 5, "added");
    changed.answer = 'a';
  } else if (moves) {
    changed.answer = opening.answer == 'T' ? 'F' : 'T';
  }
  int syncs = 0;
  bool there = false;
  for (auto _ : state) {
    const talno::EditOutcome outcome = talno::ReplaceQuestion(
        bench.machine, kind, code, there ? opening : changed);
    if (!outcome.done) {
      state.SkipWithError(outcome.refused.c_str());
      return;
    }
    syncs += outcome.syncs;
    there = !there;
  }
  if (there) talno::ReplaceQuestion(bench.machine, kind, code, opening);
  state.counters["syncs"] =
      static_cast<double>(syncs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Correction)
    ->Args({static_cast<int>(QuestionKind::kTrueFalse), 0})
    ->Args({static_cast<int>(QuestionKind::kTrueFalse), 1})
    ->Args({static_cast<int>(QuestionKind::kMultipleChoice), 0})
    ->Args({static_cast<int>(QuestionKind::kMultipleChoice), 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
