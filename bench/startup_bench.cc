// Start-up: the program started in a pseudo-terminal of 80x25, until its
// title screen is drawn, then "q" and out, against a minimal ncurses
// full-screen program (bench/startup/minimal_curses.c) that starts the same
// way, fills the screen in colour, shows the same prompt, waits for a key
// and ends; and against the same minimal program with the C++ run-time
// (libstdc++) loaded as well, which shows what loading it costs.
// BM_StartToTitleAndOut runs the three in turn and reports the median of
// each (counters "talno_ms", "minimal_ms" and "minimal_cxx_ms"), the ratio
// of the first two ("ratio") and of the program to the minimal program with
// the C++ run-time ("ratio_cxx"); the time per iteration is that of the
// three. All run in a fresh temporary folder with TERM=xterm-256color in
// the C.UTF-8 locale.
// TALNO_STARTUP_BINARY names another build of the program to measure (the
// release build, say: build-release/talno).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

constexpr char kPrompt[] = "Press any key to continue";

// Reads the pseudo-terminal until `text` has come (true) or the program's
// output ended (false).
bool ReadUntil(int master, std::string& output, const std::string& text) {
  char buffer[65536];
  for (;;) {
    if (output.find(text) != std::string::npos) return true;
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) return false;
    output.append(buffer, static_cast<size_t>(got));
  }
}

// One start: forkpty, exec, title, "q", the end of the output and the exit.
bool StartOnce(const char* binary) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    char term[] = "TERM=xterm-256color";
    char lang[] = "LANG=C.UTF-8";
    char path[] = "PATH=/usr/bin:/bin";
    char* env[] = {term, lang, path, nullptr};
    char* argv[] = {const_cast<char*>(binary), nullptr};
    ::execve(binary, argv, env);
    ::_exit(127);
  }
  std::string output;
  bool ok = ReadUntil(master, output, kPrompt);
  ok = ok && ::write(master, "q", 1) == 1;
  std::string rest;
  ReadUntil(master, rest, "\x01never");  // to the end of the output
  int status = 0;
  ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
       WEXITSTATUS(status) == 0 && ok;
  // The benchmark's own pseudo-terminal.
  (void)::close(master);
  return ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration starts the three programs, each in turn first, so that a
// change in the machine's load falls on all alike; the counters are the
// medians and their ratios.
void BM_StartToTitleAndOut(benchmark::State& state) {
  const char* other = std::getenv("TALNO_STARTUP_BINARY");
  const char* talno =
      other != nullptr && other[0] != '\0' ? other : TALNO_BINARY;
  constexpr int kPrograms = 3;
  const char* const binaries[kPrograms] = {talno, TALNO_MINIMAL_CURSES,
                                           TALNO_MINIMAL_CURSES_CXX};
  talno::testing::TempFolder folder;
  std::vector<double> times[kPrograms];
  int first = 0;
  for (auto _ : state) {
    for (int k = 0; k < kPrograms; ++k) {
      const int which = (first + k) % kPrograms;
      const auto start = std::chrono::steady_clock::now();
      if (!StartOnce(binaries[which])) {
        state.SkipWithError("a program did not show its title and end");
        return;
      }
      times[which].push_back(std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
    }
    first = (first + 1) % kPrograms;
  }
  const double talno_ms = Median(times[0]);
  const double minimal_ms = Median(times[1]);
  const double minimal_cxx_ms = Median(times[2]);
  state.counters["talno_ms"] = talno_ms;
  state.counters["minimal_ms"] = minimal_ms;
  state.counters["minimal_cxx_ms"] = minimal_cxx_ms;
  state.counters["ratio"] = minimal_ms > 0 ? talno_ms / minimal_ms : 0;
  state.counters["ratio_cxx"] =
      minimal_cxx_ms > 0 ? talno_ms / minimal_cxx_ms : 0;
}
BENCHMARK(BM_StartToTitleAndOut)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
