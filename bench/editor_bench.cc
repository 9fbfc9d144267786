// The bank editor on a full bank: 32767 questions of each kind, every text
// 126 characters (the longest a line can be typed), multiple-choice counts 3,
// 4 and 5 mixed.
//
//   BM_FindOverFullBank/kind   one Enter in the search line: the count of
//       the questions holding two words and the next one that holds them,
//       for words that only the last question holds (one pass over the whole
//       bank). Counter frame_share: the time over one frame (16 ms);
//       below 1 fits in a frame.
//   BM_FirstFindAfterOpening/kind   the same search just after opening,
//       when the texts are folded for it first.
//   BM_OpenAndShowList/kind    the editor opening a kind: the files read
//       whole and the list screen drawn (open_ms), against
//       reading the bank once with ReadEditableBank (read_bank_ms) and the
//       bare read(2) of the same files (read_files_ms), timed in the same
//       iterations. Counter ratio: open_ms over read_bank_ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "editor/find_words.h"
#include "editor/kind_view.h"
#include "editor/list_screen.h"
#include "platform/files/file_host.h"
#include "platform/machine.h"
#include "support/scripted_terminal.h"
#include "support/temp_folder.h"
#include "support/test_printer.h"

namespace {

using Clock = std::chrono::steady_clock;
using talno::QuestionKind;

constexpr int kQuestions = 32767;
constexpr size_t kTextLength = 126;
constexpr double kFrameMs = 16.0;

std::string TextFor(const std::string& name) {
  std::string text = "Which of these is question " + name + "?";
  text.resize(kTextLength, '.');
  return text;
}

int CountFor(int code) { return 3 + (code * 7 + code / 5) % 3; }

// The bank on disk in a folder that is the current one while benching.
talno::testing::TempFolder& TheBank() {
  static talno::testing::TempFolder folder;
  static const bool written = [] {
    std::string tf;
    std::string mc;
    std::string choices[3];
    for (int code = 1; code <= kQuestions; ++code) {
      const std::string name = std::to_string(code);
      tf += ((code % 2) != 0 ? "T " : "F ") + TextFor(name) + "\r\n";
      const int count = CountFor(code);
      mc += std::to_string(count) + " " +
            static_cast<char>('a' + code % count) + " " + TextFor(name) +
            "\r\n";
      for (int i = 0; i < count; ++i) {
        choices[count - 3] +=
            TextFor(std::string(1, static_cast<char>('a' + i)) + " of " +
                    name) +
            "\r\n";
      }
    }
    folder.Write("tfquest.dat", tf);
    folder.Write("mcquest.dat", mc);
    folder.Write("mcchoice.001", choices[0]);
    folder.Write("mcchoice.002", choices[1]);
    folder.Write("mcchoice.003", choices[2]);
    return true;
  }();
  (void)written;
  return folder;
}

struct Editor {
  talno::testing::ScriptedTerminal terminal;
  talno::testing::TestPrinterDevice printer;
  talno::Machine machine{terminal, &printer, 0, talno::PosixFileHost()};
};

QuestionKind KindOf(const benchmark::State& state) {
  return state.range(0) == 0 ? QuestionKind::kTrueFalse
                             : QuestionKind::kMultipleChoice;
}

void BM_FindOverFullBank(benchmark::State& state) {
  (void)TheBank();
  Editor editor;
  talno::KindView view(KindOf(state), talno::ListRows(KindOf(state)));
  view.Load(editor.machine);
  const std::vector<std::string> words =
      talno::WordsToFind(std::to_string(kQuestions) + "? WHICH");
  talno::Found found;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    found = talno::FindHolding(view.Folded(), 0, words);
    benchmark::DoNotOptimize(found);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (found.count != 1 || found.next != kQuestions - 1) {
    state.SkipWithError("the search did not find the last question alone");
  }
  state.counters["frame_share"] =
      seconds * 1e3 / static_cast<double>(state.iterations()) / kFrameMs;
}
BENCHMARK(BM_FindOverFullBank)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first search after opening: the texts folded, then the search.
void BM_FirstFindAfterOpening(benchmark::State& state) {
  (void)TheBank();
  Editor editor;
  talno::KindView view(KindOf(state), talno::ListRows(KindOf(state)));
  const std::vector<std::string> words =
      talno::WordsToFind(std::to_string(kQuestions) + "? WHICH");
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.Load(editor.machine);
    state.ResumeTiming();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(talno::FindHolding(view.Folded(), 0, words));
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["frame_share"] =
      seconds * 1e3 / static_cast<double>(state.iterations()) / kFrameMs;
}
BENCHMARK(BM_FirstFindAfterOpening)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Reads the kind's files once with read(2), as the floor for any reader.
size_t ReadFilesOnce(QuestionKind kind) {
  static const std::vector<const char*> kTrueFalse = {"tfquest.dat"};
  static const std::vector<const char*> kMultipleChoice = {
      "mcquest.dat", "mcchoice.001", "mcchoice.002", "mcchoice.003"};
  size_t total = 0;
  std::vector<char> block(1 << 16);
  for (const char* name :
       kind == QuestionKind::kTrueFalse ? kTrueFalse : kMultipleChoice) {
    const int fd = ::open(name, O_RDONLY);
    ssize_t got = 0;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
      total += static_cast<size_t>(got);
    }
    (void)::close(fd);
  }
  return total;
}

void BM_OpenAndShowList(benchmark::State& state) {
  (void)TheBank();
  Editor editor;
  const QuestionKind kind = KindOf(state);
  double open_s = 0;
  double bank_s = 0;
  double read_s = 0;
  for (auto _ : state) {
    // Each timed part alone; what it made is destroyed outside the timing.
    auto start = Clock::now();
    std::optional<talno::KindView> view(std::in_place, kind,
                                        talno::ListRows(kind));
    view->Load(editor.machine);
    talno::DrawListScreen(editor.machine.console, *view, {});
    benchmark::DoNotOptimize(view->count());
    open_s += std::chrono::duration<double>(Clock::now() - start).count();
    const int shown = view->count();
    view.reset();  // both start from the same memory
    start = Clock::now();
    std::optional<talno::EditableBank> bank =
        talno::ReadEditableBank(editor.machine, kind);
    benchmark::DoNotOptimize(bank->questions.size());
    bank_s += std::chrono::duration<double>(Clock::now() - start).count();
    bank.reset();
    start = Clock::now();
    benchmark::DoNotOptimize(ReadFilesOnce(kind));
    read_s += std::chrono::duration<double>(Clock::now() - start).count();
    if (shown != kQuestions) state.SkipWithError("not all read");
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = open_s * 1e3 / n;
  state.counters["read_bank_ms"] = bank_s * 1e3 / n;
  state.counters["read_files_ms"] = read_s * 1e3 / n;
  state.counters["ratio"] = open_s / bank_s;
}
BENCHMARK(BM_OpenAndShowList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
