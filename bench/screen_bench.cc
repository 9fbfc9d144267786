// Writing and scrolling through the 80x25 screen model, alone and through the
// console (with a terminal that shows nothing), in lines per second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/io_status.h"
#include "platform/terminal/console.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"

namespace talno {
namespace {

// A terminal that is never looked at: the cost left is the console's own.
class BlindTerminal : public Terminal {
 public:
  uint8_t ReadKey(const ScreenModel& /*screen*/) override { return 13; }
  void Pause(int /*milliseconds*/, const ScreenModel& /*screen*/) override {}
  void Changed(const ScreenModel& screen) override {
    benchmark::DoNotOptimize(screen.version());
  }
};

std::string Line(int length) {
  std::string line(static_cast<size_t>(length), ' ');
  for (int i = 0; i < length; ++i) line[i] = static_cast<char>('A' + i % 26);
  return line;
}

// A line of the given length and its line end; from row 25 on each one
// scrolls the screen.
void BM_ScreenModelWriteLine(benchmark::State& state) {
  const std::string line = Line(static_cast<int>(state.range(0)));
  ScreenModel screen;
  screen.SetBackground(7);
  screen.SetForeground(1);
  for (auto _ : state) {
    screen.Write(line);
    screen.LineEnd();
  }
  benchmark::DoNotOptimize(screen.At(1, 1));
  state.SetItemsProcessed(state.iterations());
  state.counters["scrolls"] = static_cast<double>(screen.scroll_count());
}
BENCHMARK(BM_ScreenModelWriteLine)->Arg(10)->Arg(79);

// Only the scroll: line ends on row 25.
void BM_ScreenModelScroll(benchmark::State& state) {
  ScreenModel screen;
  screen.MoveCursor(1, ScreenModel::kRows);
  for (auto _ : state) screen.LineEnd();
  benchmark::DoNotOptimize(screen.At(1, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenModelScroll);

// The screens' way: Console::WriteLn, checked, with the terminal told after
// every write.
void BM_ConsoleWriteLn(benchmark::State& state) {
  const std::string line = Line(static_cast<int>(state.range(0)));
  BlindTerminal terminal;
  IoStatus io;
  Console console(terminal, io);
  console.TextBackground(7);
  console.TextColor(1);
  console.ClrScr();
  for (auto _ : state) console.WriteLn(line);
  benchmark::DoNotOptimize(console.screen().At(1, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConsoleWriteLn)->Arg(10)->Arg(79);

}  // namespace
}  // namespace talno

BENCHMARK_MAIN();
