// Every reader of outside input on inputs of 1 KB to 16 MB, in two shapes:
// one long question (a GIFT question over many lines with many answers, an
// Aiken question with a long text line, a CSV row with a long field, a bank
// line of the whole size, with its choices for multiple choice) and many
// short ones. The import readers are fed
// in 64 KiB pieces as an import feeds them; the bank readers read files.
//
// Counters:
//   ns_per_byte   the time per byte of input
//   growth        at 16 MB: ns_per_byte at 16 MB over ns_per_byte at 1 MB
//                 of the same shape, measured in the same run (about 1 for
//                 a reader linear in its input; 16 for a quadratic one)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bank/question_bank.h"
#include "exchange/aiken_format.h"
#include "exchange/csv_format.h"
#include "exchange/exchange_question.h"
#include "exchange/gift_format.h"
#include "platform/files/file_host.h"
#include "platform/files/text_file.h"
#include "platform/io_status.h"
#include "support/temp_folder.h"

namespace {

using namespace talno;
using Clock = std::chrono::steady_clock;

constexpr size_t kMiB = size_t{1} << 20;

// Counts what a reader finds.
struct CountingSink final : QuestionSink {
  void Take(const ExchangeQuestion& /*question*/) override { ++questions; }
  void Refuse(Refusal&& /*refusal*/) override { ++refusals; }
  size_t questions = 0;
  size_t refusals = 0;
};

// Repeats `unit` up to about `size` bytes.
std::string Repeated(std::string_view unit, size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  return out;
}

using Shape = std::string (*)(size_t size);

std::string GiftLong(size_t size) {
  // Half text lines, half answer lines: every answer asks for its line.
  return "::Long:: " + Repeated("a line of the question's text\n", size / 2) +
         "{\n=right\n" + Repeated("~wrong answer # feedback\n", size / 2) +
         "}\n";
}
std::string GiftShort(size_t size) {
  return Repeated("::MC 1:: Which is even? {~3 =4 ~5}\n\n", size);
}
std::string AikenLong(size_t size) {
  return Repeated("x", size) + "\nA. 1\nB. 2\nC. 3\nANSWER: B\n";
}
std::string AikenShort(size_t size) {
  return Repeated("Which is even?\nA. 3\nB. 4\nC. 5\nANSWER: B\n\n", size);
}
std::string CsvLong(size_t size) {
  return "kind,code,answer,question\r\ntf,1,T,\"" +
         Repeated("a \"\"quoted\"\", long text\r\n", size) + "\"\r\n";
}
std::string CsvShort(size_t size) {
  return "kind,code,answer,question,choice a,choice b,choice c\r\n" +
         Repeated("mc,1,b,\"Which, of them?\",3,4,5\r\n", size);
}
std::string TrueFalseBankLong(size_t size) {
  return "T " + Repeated("x", size) + "\r\n";
}
std::string TrueFalseBankShort(size_t size) {
  return Repeated("T The sun is a star.\r\n", size);
}

// The seconds one read of `input` takes.
using Reader = std::function<void(const std::string& input)>;

Reader ImportReader(ReaderMaker make) {
  return [make](const std::string& input) {
    CountingSink sink;
    const std::unique_ptr<FormatReader> reader = make(sink);
    constexpr size_t kPiece = size_t{64} * 1024;
    for (size_t at = 0; at < input.size(); at += kPiece) {
      reader->Feed(std::string_view(input).substr(at, kPiece));
    }
    reader->Finish();
    benchmark::DoNotOptimize(sink.questions + sink.refusals);
  };
}

// tfquest.dat read in code order as an export reads it; the file is
// written before the clock starts (see Run).
void ReadTrueFalseBank(const std::string& /*input*/) {
  IoStatus io;
  TextFile bank(PosixFileHost(), io, kTrueFalseQuestionFile);
  bank.Reset();
  TrueFalseQuestion question;
  size_t count = 0;
  while (ReadNextTrueFalseQuestion(bank, question)) ++count;
  bank.Close();
  benchmark::DoNotOptimize(count);
}

// mcquest.dat with its choices read in code order; the input is the
// question file, each line asking for three choices of mcchoice.001.
void ReadMultipleChoiceBank(const std::string& /*input*/) {
  IoStatus io;
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(PosixFileHost(), io);
  for (TextFile* file : bank.All()) file->Reset();
  MultipleChoiceQuestion question;
  size_t count = 0;
  while (ReadNextMultipleChoiceQuestion(bank, question)) ++count;
  for (TextFile* file : bank.All()) file->Close();
  benchmark::DoNotOptimize(count);
}

std::string MultipleChoiceBankLong(size_t size) {
  return "3 a " + Repeated("x", size) + "\r\n";
}
std::string MultipleChoiceBankShort(size_t size) {
  return Repeated("3 b Which is even?\r\n", size);
}

// The bank files for a question file of `input`: three choices a line.
void WriteBankFiles(const std::string& input, bool multiple_choice) {
  if (!multiple_choice) {
    std::ofstream(kTrueFalseQuestionFile, std::ios::binary) << input;
    return;
  }
  std::ofstream(kMultipleChoiceQuestionFile, std::ios::binary) << input;
  const size_t lines =
      static_cast<size_t>(std::count(input.begin(), input.end(), '\r'));
  std::ofstream choices("mcchoice.001", std::ios::binary);
  for (size_t i = 0; i < lines; ++i) choices << "3\r\n4\r\n5\r\n";
  // The other choice files exist, empty.
  for (const char* empty : {"mcchoice.002", "mcchoice.003"}) {
    std::ofstream file(empty, std::ios::binary);
  }
}

enum class Files { kNone, kTrueFalse, kMultipleChoice };

double SecondsOf(const Reader& read, const std::string& input, Files files) {
  if (files != Files::kNone) {
    WriteBankFiles(input, files == Files::kMultipleChoice);
  }
  const Clock::time_point start = Clock::now();
  read(input);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Run(benchmark::State& state, const Reader& read, Shape shape,
         Files bank_file) {
  testing::TempFolder folder;
  const auto size = static_cast<size_t>(state.range(0));
  const std::string input = shape(size);
  double seconds = 0;
  for (auto _ : state) {
    const double once = SecondsOf(read, input, bank_file);
    state.SetIterationTime(once);
    seconds += once;
  }
  const double per_byte =
      seconds * 1e9 / static_cast<double>(state.iterations() * input.size());
  state.counters["ns_per_byte"] = per_byte;
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * input.size()));
  if (size >= 16 * kMiB) {
    const std::string smaller = shape(kMiB);
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
      best = std::min(best, SecondsOf(read, smaller, bank_file));
    state.counters["growth"] =
        per_byte / (best * 1e9 / static_cast<double>(smaller.size()));
  }
}

void Register(const char* name, const Reader& read, Shape shape,
              Files bank_file = Files::kNone) {
  benchmark::RegisterBenchmark(
      name,
      [=](benchmark::State& state) { Run(state, read, shape, bank_file); })
      ->Arg(1024)
      ->Arg(int64_t{64} * 1024)
      ->Arg(static_cast<int64_t>(kMiB))
      ->Arg(static_cast<int64_t>(16 * kMiB))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

const int registered = [] {
  Register("BM_Gift/one_long", ImportReader(MakeGiftReader), GiftLong);
  Register("BM_Gift/many_short", ImportReader(MakeGiftReader), GiftShort);
  Register("BM_Aiken/one_long", ImportReader(MakeAikenReader), AikenLong);
  Register("BM_Aiken/many_short", ImportReader(MakeAikenReader), AikenShort);
  Register("BM_Csv/one_long", ImportReader(MakeCsvReader), CsvLong);
  Register("BM_Csv/many_short", ImportReader(MakeCsvReader), CsvShort);
  Register("BM_TrueFalseBank/one_long", ReadTrueFalseBank, TrueFalseBankLong,
           Files::kTrueFalse);
  Register("BM_TrueFalseBank/many_short", ReadTrueFalseBank, TrueFalseBankShort,
           Files::kTrueFalse);
  Register("BM_MultipleChoiceBank/one_long", ReadMultipleChoiceBank,
           MultipleChoiceBankLong, Files::kMultipleChoice);
  Register("BM_MultipleChoiceBank/many_short", ReadMultipleChoiceBank,
           MultipleChoiceBankShort, Files::kMultipleChoice);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
