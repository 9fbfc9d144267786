// Finding the last question of a full bank (32767 questions, every text 126
// characters, the longest a line can be typed), true/false and multiple
// choice with counts 3, 4 and 5 mixed, against a plain memchr count of the
// line ends over the same bytes, timed in the same iterations.
//
// The benchmark's time is the lookup alone. Counters per lookup:
//   lookup_us       ReadTrueFalseQuestion / ReadMultipleChoiceQuestion
//   memchr_us       memchr over the bank bytes held in memory
//   read_memchr_us  the bank files read with read(2) in 64 KiB blocks and
//                   the line ends counted with memchr: the floor for any
//                   reader that goes to the files
//   ratio           lookup_us / memchr_us
//   ratio_to_read   lookup_us / read_memchr_us
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"
#include "support/full_bank.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuestions = talno::testing::kFullBankQuestions;

const char* const kTrueFalseFiles[] = {"tfquest.dat"};
const char* const kMultipleChoiceFiles[] = {"mcquest.dat", "mcchoice.001",
                                            "mcchoice.002", "mcchoice.003"};

std::string TextFor(const std::string& name) {
  return talno::testing::FullBankText(name);
}

int CountFor(int code) { return talno::testing::FullBankCount(code); }

struct Banks {
  talno::testing::TempFolder folder;  // the current folder while benching
  std::string true_false;             // tfquest.dat
  std::string multiple_choice;        // the four files one after another
};

Banks& TheBanks() {
  static Banks banks;
  static const bool written = [] {
    const talno::testing::FullBank bank = talno::testing::MakeFullBank();
    banks.folder.Write("tfquest.dat", bank.true_false);
    bank.multiple_choice.WriteTo(banks.folder);
    const std::string& tf = bank.true_false;
    const std::string& mc = bank.multiple_choice.questions;
    const auto& choices = bank.multiple_choice.choices;
    banks.true_false = tf;
    banks.multiple_choice = mc + choices[0] + choices[1] + choices[2];
    return true;
  }();
  (void)written;
  return banks;
}

size_t CountLineEnds(const char* at, const char* end) {
  size_t lines = 0;
  while ((at = static_cast<const char*>(std::memchr(
              at, '\r', static_cast<size_t>(end - at)))) != nullptr) {
    ++lines;
    ++at;
  }
  return lines;
}

size_t CountLineEndsInFiles(const char* const* names, int files) {
  static std::vector<char> buffer(size_t{64} * 1024);
  size_t lines = 0;
  for (int i = 0; i < files; ++i) {
    const int fd = ::open(names[i], O_RDONLY);
    if (fd < 0) return 0;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
      lines += CountLineEnds(buffer.data(), buffer.data() + got);
    }
    (void)::close(fd);  // read only, and only counted
  }
  return lines;
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `lookup` (true when it found the right question) and both baselines
// in every iteration; the benchmark time is the lookup's.
template <typename Lookup>
void RunAgainstMemchr(benchmark::State& state, const std::string& bytes,
                      const char* const* names, int files, Lookup lookup) {
  double lookup_s = 0;
  double memchr_s = 0;
  double read_s = 0;
  size_t expected_lines =
      CountLineEnds(bytes.data(), bytes.data() + bytes.size());
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const bool found = lookup();
    const double once = Since(start);
    state.SetIterationTime(once);
    lookup_s += once;
    if (!found) {
      state.SkipWithError("the last question did not read back");
      return;
    }

    start = Clock::now();
    const size_t lines =
        CountLineEnds(bytes.data(), bytes.data() + bytes.size());
    memchr_s += Since(start);
    benchmark::DoNotOptimize(lines);

    start = Clock::now();
    const size_t file_lines = CountLineEndsInFiles(names, files);
    read_s += Since(start);
    if (file_lines != expected_lines) {
      state.SkipWithError("the files do not hold the bank's lines");
      return;
    }
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["lookup_us"] = lookup_s / n * 1e6;
  state.counters["memchr_us"] = memchr_s / n * 1e6;
  state.counters["read_memchr_us"] = read_s / n * 1e6;
  state.counters["ratio"] = lookup_s / memchr_s;
  state.counters["ratio_to_read"] = lookup_s / read_s;
  state.counters["bank_bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}

void BM_LastTrueFalseQuestion(benchmark::State& state) {
  Banks& banks = TheBanks();
  talno::IoStatus io;
  talno::TextFile bank(talno::PosixFileHost(), io, "tfquest.dat");
  const std::string want =
      " " + TextFor("Question " + std::to_string(kQuestions));
  talno::TrueFalseQuestion question;
  RunAgainstMemchr(state, banks.true_false, kTrueFalseFiles, 1, [&] {
    return talno::ReadTrueFalseQuestion(bank, kQuestions, question) &&
           question.text == want;
  });
  bank.Close();
}
BENCHMARK(BM_LastTrueFalseQuestion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LastMultipleChoiceQuestion(benchmark::State& state) {
  Banks& banks = TheBanks();
  talno::IoStatus io;
  talno::FileHost& host = talno::PosixFileHost();
  talno::MultipleChoiceFiles bank{talno::TextFile(host, io, "mcquest.dat"),
                                  {talno::TextFile(host, io, "mcchoice.001"),
                                   talno::TextFile(host, io, "mcchoice.002"),
                                   talno::TextFile(host, io, "mcchoice.003")}};
  const std::string name = "Question " + std::to_string(kQuestions);
  const int count = CountFor(kQuestions);
  talno::MultipleChoiceQuestion question;
  RunAgainstMemchr(state, banks.multiple_choice, kMultipleChoiceFiles, 4, [&] {
    return talno::ReadMultipleChoiceQuestion(bank, kQuestions, question) &&
           question.choice_count == count &&
           question.text == " " + TextFor(name) &&
           question.choices[count - 1] ==
               TextFor(std::string(1, static_cast<char>('a' + count - 1)) +
                       ") of " + name);
  });
  bank.questions.Close();
  for (talno::TextFile& choices : bank.choices) choices.Close();
}
BENCHMARK(BM_LastMultipleChoiceQuestion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
