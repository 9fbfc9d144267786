// A fast-printing test of 200 codes near the end of a 32767-question
// multiple-choice bank with mixed choice counts, run in-process on the
// scripted console, against one memchr pass over the same bank bytes.
// BM_FastPrintNearTheEnd reports the time per code (counter "s_per_code");
// BM_MemchrPass the time of one pass (counter "s_per_pass"). Every code
// reads the bank from its top, so their ratio is the cost of the text-file
// service and the lookup over a bare scan of the bytes.
#include <benchmark/benchmark.h>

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
  std::string all_bytes;              // the four files one after another
};

void WriteBank(Bank& made) {
  std::vector<StoredQuestion> questions;
  questions.reserve(kQuestions);
  for (int code = 1; code <= kQuestions; ++code) {
    // Counts in an irregular mix, so that every choice file is passed over.
    const int count = 3 + (code * 7 + code / 5) % 3;
    StoredQuestion question{
        count,
        static_cast<char>('a' + code % count),
        "Question " + std::to_string(code) + std::string(code % 40, '.') + "?",
        {}};
    for (int i = 0; i < count; ++i) {
      question.choices.push_back("Choice " +
                                 std::string(1, static_cast<char>('a' + i)) +
                                 " of " + std::to_string(code));
    }
    questions.push_back(std::move(question));
  }
  const MultipleChoiceBankBytes bytes = talno::testing::BankBytes(questions);
  for (int file = 0; file < 4; ++file) {
    made.folder.Write(MultipleChoiceBankBytes::kFileNames[file],
                      bytes.Bytes(file));
    made.all_bytes += bytes.Bytes(file);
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
  const std::string keys = TestKeys();
  talno::testing::ScriptedTerminal terminal;
  talno::testing::TestPrinterDevice printer;
  talno::Machine machine(terminal, &printer, 0, talno::PosixFileHost());
  for (auto _ : state) {
    printer.bytes.clear();
    terminal.Type(keys);
    talno::FastPrintMultipleChoiceTest(machine);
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
  state.counters["bank_bytes"] = static_cast<double>(bank.all_bytes.size());
}
BENCHMARK(BM_FastPrintNearTheEnd)->Unit(benchmark::kMillisecond);

// Counts the line ends of the whole bank with memchr.
void BM_MemchrPass(benchmark::State& state) {
  const std::string& bytes = TheBank().all_bytes;
  for (auto _ : state) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    size_t lines = 0;
    while ((at = static_cast<const char*>(std::memchr(
                at, '\n', static_cast<size_t>(end - at)))) != nullptr) {
      ++lines;
      ++at;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
  state.counters["s_per_pass"] = benchmark::Counter(
      static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
