// A fast-printing test of 200 codes near the end of a 32767-question bank of
// each kind (multiple choice with mixed choice counts), run in-process on the
// scripted console, against reading the same bank files with read(2) in
// blocks of 64 KiB and finding every line end in them with memchr.
// BM_FastPrintNearTheEnd/KIND reports the time per code (counter
// "s_per_code"); BM_ReadAndMemchr/KIND the time of one pass over the files
// (counter "s_per_pass"), KIND 0 true/false, 1 multiple choice. Every code
// reads the bank from its top, so their ratio is the cost of the text-file
// service and the lookup over a bare read and scan of the bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "papers/generators.h"
#include "platform/files/file_host.h"
#include "platform/machine.h"
#include "support/bank_bytes.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace {

using talno::testing::MultipleChoiceBankBytes;
using talno::testing::StoredQuestion;

constexpr int kQuestions = 32767;
constexpr int kCodes = 200;

struct Bank {
  talno::testing::TempFolder folder;  // the current folder while benching
  std::vector<std::string> files[2];  // of each kind, by name
};

void WriteBank(Bank& made) {
  std::vector<StoredQuestion> questions;
  questions.reserve(kQuestions);
  std::string true_false;
  for (int code = 1; code <= kQuestions; ++code) {
    // Counts in an irregular mix, so that every choice file is passed over.
    const int count = 3 + (code * 7 + code / 5) % 3;
    const std::string text =
        "Question " + std::to_string(code) + std::string(code % 40, '.') + "?";
    StoredQuestion question{
        count, static_cast<char>('a' + code % count), text, {}};
    for (int i = 0; i < count; ++i) {
      question.choices.push_back("Choice " +
                                 std::string(1, static_cast<char>('a' + i)) +
                                 " of " + std::to_string(code));
    }
    questions.push_back(std::move(question));
    true_false += (code % 3 == 0 ? "F " : "T ") + text + "\r\n";
  }
  made.folder.Write("tfquest.dat", true_false);
  made.files[0] = {"tfquest.dat"};
  const MultipleChoiceBankBytes bytes = talno::testing::BankBytes(questions);
  bytes.WriteTo(made.folder);
  for (const char* name : MultipleChoiceBankBytes::kFileNames) {
    made.files[1].emplace_back(name);
  }
}

Bank& TheBank() {
  static Bank bank;
  static const bool written = (WriteBank(bank), true);
  (void)written;
  return bank;
}

// The keys of one run: the count, the codes (the last 200, in lines of 50
// codes, 300 characters each) and a key at the offer that prints nothing.
std::string TestKeys() {
  std::string keys = std::to_string(kCodes) + "\r";
  for (int i = 0; i < kCodes; ++i) {
    keys += std::to_string(kQuestions - kCodes + 1 + i);
    keys += (i % 50 == 49) ? "\r" : " ";
  }
  return keys + "x";
}

void BM_FastPrintNearTheEnd(benchmark::State& state) {
  Bank& bank = TheBank();
  const bool multiple_choice = state.range(0) == 1;
  const std::string keys = TestKeys();
  talno::testing::ScriptedTerminal terminal;
  talno::testing::TestPrinterDevice printer;
  talno::Machine machine(terminal, &printer, 0, talno::PosixFileHost());
  for (auto _ : state) {
    printer.bytes.clear();
    terminal.Type(keys);
    if (multiple_choice) {
      talno::FastPrintMultipleChoiceTest(machine);
    } else {
      talno::FastPrintTrueFalseTest(machine);
    }
    if (terminal.keys_left() != 0 ||
        bank.folder.Read("answer.dat").size() != size_t{3} * kCodes) {
      state.SkipWithError("the test did not print all 200 questions");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCodes);
  state.counters["s_per_code"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kCodes),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FastPrintNearTheEnd)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Reads the bank files of one kind in blocks of 64 KiB and counts their line
// ends with memchr, as a program that knew nothing of the bank's rules
// would pass its lines.
void BM_ReadAndMemchr(benchmark::State& state) {
  Bank& bank = TheBank();
  const std::vector<std::string>& files = bank.files[state.range(0)];
  std::vector<char> buffer(size_t{64} * 1024);
  int64_t bytes = 0;
  for (auto _ : state) {
    size_t lines = 0;
    for (const std::string& name : files) {
      const int fd = ::open(name.c_str(), O_RDONLY);
      if (fd < 0) {
        state.SkipWithError("a bank file cannot be opened");
        return;
      }
      ssize_t got = 0;
      while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        bytes += got;
        const char* at = buffer.data();
        const char* const end = at + got;
        while ((at = static_cast<const char*>(std::memchr(
                    at, '\n', static_cast<size_t>(end - at)))) != nullptr) {
          ++lines;
          ++at;
        }
      }
      // A file of the benchmark's own, only read.
      (void)::close(fd);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
  state.counters["s_per_pass"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadAndMemchr)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
