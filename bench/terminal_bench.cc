// The ncurses front end drawing on a pseudo-terminal that a thread reads as a
// terminal would: time per repaint and the bytes sent per repaint (counter
// "bytes"), for a screen that changes in every cell, the title screen and the
// main menu in turn, a forced redraw of the
// same screen, a screen scrolled by one line, a long listing written
// through the console with the front end's throttled repaints, and screens
// drawn through the console as the program draws them: cleared and drawn
// again unchanged, and changed from one screen to another.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/files/file_host.h"
#include "platform/io_status.h"
#include "platform/machine.h"
#include "platform/terminal/console.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/screen_model.h"
#include "shell/menus.h"
#include "support/scripted_terminal.h"
#include "support/test_printer.h"

namespace talno {
namespace {

// An 80x25 pseudo-terminal, its output counted and thrown away.
class CountingPty {
 public:
  CountingPty() {
    winsize size{};
    size.ws_row = ScreenModel::kRows;
    size.ws_col = ScreenModel::kColumns;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    out_ = ::fdopen(slave, "w");
    in_ = ::fdopen(::dup(slave), "r");
    reader_ = std::thread([this] { Read(); });
  }
  ~CountingPty() {
    stop_ = true;
    reader_.join();
    // Clean-up of the benchmark's own pseudo-terminal.
    (void)std::fclose(in_);
    (void)std::fclose(out_);
    (void)::close(master_);
  }

  FILE* in() { return in_; }
  FILE* out() { return out_; }

  // Bytes read so far, once everything written has been read.
  uint64_t Settled() {
    uint64_t seen = bytes_.load();
    for (;;) {
      int unread = 0;
      if (::ioctl(master_, FIONREAD, &unread) == 0 && unread > 0) {
        std::this_thread::yield();
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const uint64_t now = bytes_.load();
      if (now == seen) return now;
      seen = now;
    }
  }

 private:
  void Read() {
    char buffer[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) bytes_ += static_cast<uint64_t>(n);
    }
  }

  int master_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::atomic<uint64_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

// A screen of framed rows in the program's colours, with `seed` varying the
// characters and colours of every cell.
ScreenModel FullScreen(int seed) {
  ScreenModel screen;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    screen.MoveCursor(1, row);
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      screen.SetBackground((row + seed) % 2 == 0 ? 7 : 4);
      screen.SetForeground((column + seed) % 3 == 0 ? 15 : 1);
      // The last cell stays blank: writing it would scroll the screen.
      if (row == ScreenModel::kRows && column == ScreenModel::kColumns) break;
      const int ch = 'A' + (row * 7 + column + seed) % 26;
      screen.Put(static_cast<uint8_t>(column % 10 == 0 ? 0xCD : ch));
    }
  }
  screen.MoveCursor(1, 4);
  return screen;
}

// The screen the program shows when it waits for the key after `keys`,
// drawn by the real screens on a scripted terminal.
ScreenModel ProgramScreen(const std::string& keys) {
  testing::ScriptedTerminal script;
  testing::TestPrinterDevice printer;
  Machine machine(script, &printer, 0, PosixFileHost());
  script.Type(keys);
  try {
    TitleScreen(machine);
  } catch (const testing::ScriptEnded&) {
  }
  return machine.console.screen();
}

struct Rig {
  Rig() : terminal(pty.in(), pty.out(), "xterm-256color") {}
  CountingPty pty;
  NcursesTerminal terminal;
};

std::unique_ptr<Rig> MakeRig() {
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    std::perror("setlocale C.UTF-8");
    std::exit(1);
  }
  return std::make_unique<Rig>();
}

void ReportBytes(benchmark::State& state, uint64_t bytes) {
  state.counters["bytes"] = benchmark::Counter(
      static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// Every cell differs from the last repaint.
void BM_RepaintEveryCellChanged(benchmark::State& state) {
  auto rig = MakeRig();
  const ScreenModel screens[2] = {FullScreen(0), FullScreen(1)};
  rig->terminal.Show(screens[1]);
  const uint64_t start = rig->pty.Settled();
  int k = 0;
  for (auto _ : state) rig->terminal.Show(screens[k ^= 1]);
  ReportBytes(state, rig->pty.Settled() - start);
}
BENCHMARK(BM_RepaintEveryCellChanged);

// From the title screen to the main menu and back, as the program draws
// them.
void BM_RepaintTitleAndMainMenu(benchmark::State& state) {
  auto rig = MakeRig();
  const ScreenModel screens[2] = {ProgramScreen(""), ProgramScreen("m")};
  rig->terminal.Show(screens[1]);
  const uint64_t start = rig->pty.Settled();
  int k = 0;
  for (auto _ : state) rig->terminal.Show(screens[k ^= 1]);
  ReportBytes(state, rig->pty.Settled() - start);
}
BENCHMARK(BM_RepaintTitleAndMainMenu);

// The terminal's contents are forgotten (as after a resize): the screen is
// cleared and drawn in full.
void BM_RepaintForced(benchmark::State& state) {
  auto rig = MakeRig();
  const ScreenModel screen = FullScreen(0);
  rig->terminal.Show(screen);
  const uint64_t start = rig->pty.Settled();
  for (auto _ : state) {
    rig->terminal.Invalidate();
    rig->terminal.Show(screen);
  }
  ReportBytes(state, rig->pty.Settled() - start);
}
BENCHMARK(BM_RepaintForced);

// A listing's screen moving up one line at a time.
void BM_RepaintAfterOneLineScrolled(benchmark::State& state) {
  auto rig = MakeRig();
  ScreenModel screen;
  screen.SetBackground(7);
  screen.SetForeground(1);
  screen.Clear();
  int line = 0;
  auto write_line = [&] {
    ++line;
    const std::string text =
        std::to_string(line) + ", The question text " +
        std::string(40, static_cast<char>('a' + line % 26));
    screen.Write(text);
    screen.LineEnd();
  };
  for (int i = 0; i < 30; ++i) write_line();
  rig->terminal.Show(screen);
  const uint64_t start = rig->pty.Settled();
  for (auto _ : state) {
    write_line();
    rig->terminal.Show(screen);
  }
  ReportBytes(state, rig->pty.Settled() - start);
}
BENCHMARK(BM_RepaintAfterOneLineScrolled);

// Lines written through the console as a listing writes them; the front end
// repaints at most every 30 ms. Reports lines per second and bytes per line.
void BM_ListingThroughConsole(benchmark::State& state) {
  auto rig = MakeRig();
  IoStatus io;
  Console console(rig->terminal, io);
  console.TextBackground(7);
  console.TextColor(1);
  console.ClrScr();
  const std::string text =
      " The question text of a listing, seventy or so "
      "characters long.   Ans:T";
  int code = 0;
  const uint64_t start = rig->pty.Settled();
  for (auto _ : state) console.WriteLn(std::to_string(++code) + "," + text);
  rig->terminal.Show(console.screen());
  ReportBytes(state, rig->pty.Settled() - start);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListingThroughConsole);

// Draws `target` through the console as a screen does: the screen cleared,
// then every cell written in its colours.
void DrawThroughConsole(Console& console, const ScreenModel& target) {
  console.TextBackground(target.At(1, 1).background);
  console.ClrScr();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      // The last cell stays as the clear left it: writing it would scroll.
      if (row == ScreenModel::kRows && column == ScreenModel::kColumns) break;
      const Cell& cell = target.At(column, row);
      console.GotoXY(column, row);
      console.TextColor(cell.foreground);
      console.TextBackground(cell.background);
      console.Write(std::string(1, static_cast<char>(cell.ch)));
    }
  }
  console.GotoXY(target.cursor_column(), target.cursor_row());
}

// A screen cleared and drawn again as it was, then shown as when the
// program waits for a key: the bytes per redraw (0 when nothing changed).
void BM_UnchangedRedrawThroughConsole(benchmark::State& state) {
  auto rig = MakeRig();
  IoStatus io;
  Console console(rig->terminal, io);
  const ScreenModel menu = ProgramScreen("m");
  DrawThroughConsole(console, menu);
  rig->terminal.Show(console.screen());
  const uint64_t start = rig->pty.Settled();
  for (auto _ : state) {
    DrawThroughConsole(console, menu);
    rig->terminal.Show(console.screen());
  }
  ReportBytes(state, rig->pty.Settled() - start);
}
BENCHMARK(BM_UnchangedRedrawThroughConsole);

// From the title screen to the main menu and back through the console: the
// bytes per screen change.
void BM_ScreenChangeThroughConsole(benchmark::State& state) {
  auto rig = MakeRig();
  IoStatus io;
  Console console(rig->terminal, io);
  const ScreenModel screens[2] = {ProgramScreen(""), ProgramScreen("m")};
  DrawThroughConsole(console, screens[1]);
  rig->terminal.Show(console.screen());
  const uint64_t start = rig->pty.Settled();
  int k = 0;
  for (auto _ : state) {
    DrawThroughConsole(console, screens[k ^= 1]);
    rig->terminal.Show(console.screen());
  }
  ReportBytes(state, rig->pty.Settled() - start);
}
BENCHMARK(BM_ScreenChangeThroughConsole);

}  // namespace
}  // namespace talno

BENCHMARK_MAIN();
