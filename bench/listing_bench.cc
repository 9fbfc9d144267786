// Listing a bank of 32767 true/false questions through the real program in a
// pseudo-terminal, against cat of the same screen text into a pseudo-terminal
// in the same run. Each iteration times both; the counter "ratio" is the
// program's time over cat's.
//
// The program is driven by keys: the title screen, main menu item 2, and once
// its menu is drawn item 4 (the timed part runs from that key until the menu
// is drawn again), then 5 and 5 to leave. The bench drains the terminal
// output all the while, as a terminal would.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuestions = 32767;
constexpr int kTextLength = 126;  // the longest line the keyboard accepts
// Part of the true/false menu's title; drawn whenever that menu waits.
constexpr std::string_view kMenuMarker = "TRUE & FALSE";
constexpr int kTimeoutMs = 60000;

// The working folder with the bank, the screen text the listing shows, and
// the size of the printout it must produce.
struct Fixture {
  std::string folder;
  std::string screen_text_file;
  uintmax_t printed_size = 0;
};

std::string QuestionText(int code) {
  std::string text(kTextLength, ' ');
  for (int i = 0; i < kTextLength; ++i) {
    text[i] = static_cast<char>('a' + (code + i) % 26);
  }
  return text;
}

const Fixture& TheFixture() {
  static const Fixture fixture = [] {
    Fixture made;
    char pattern[] = "/tmp/talno-listing-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    made.folder = pattern;
    made.screen_text_file = made.folder + "/screen.txt";
    std::string bank;
    std::string screen;
    uintmax_t printed = 0;
    printed += std::string_view("   TALNO -- Questions listing \r\n").size() +
               32 + 2 + 4;
    for (int code = 1; code <= kQuestions; ++code) {
      const std::string text = " " + QuestionText(code);
      const char answer = (code % 2) != 0 ? 'T' : 'F';
      bank += answer + text + "\r\n";
      screen += std::to_string(code) + ", " + text + "\r\n";
      printed += std::to_string(code).size() + 1 + text.size() + 8 + 2 + 4;
    }
    std::ofstream(made.folder + "/tfquest.dat", std::ios::binary) << bank;
    std::ofstream(made.screen_text_file, std::ios::binary) << screen;
    made.printed_size = printed;
    return made;
  }();
  static const struct Remover {
    ~Remover() { std::filesystem::remove_all(fixture.folder); }
  } remover;
  return fixture;
}

// A child process on a fresh 80x25 pseudo-terminal whose output is drained.
class PtyChild {
 public:
  // Runs argv in `folder` with a terminal's environment.
  PtyChild(const std::string& folder, std::vector<std::string> argv) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      clearenv();
      if (setenv("TERM", "xterm-256color", 1) != 0 ||
          setenv("LANG", "C.UTF-8", 1) != 0 ||
          setenv("PATH", "/usr/bin:/bin", 1) != 0) {
        _exit(126);
      }
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  // Clean-up of the benchmark's own child and descriptor.
  ~PtyChild() {
    if (pid_ > 0) {
      (void)kill(pid_, SIGKILL);
      (void)waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) (void)close(master_);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  void Send(std::string_view keys) const {
    while (!keys.empty()) {
      const ssize_t n = write(master_, keys.data(), keys.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      keys.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Drains output until `marker` has come (true), or until the child has
  // closed the terminal when `marker` is empty (true), or a timeout (false).
  bool DrainUntil(std::string_view marker) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    std::string window;  // the tail of the output, for a split marker
    while (Clock::now() < deadline) {
      pollfd fd{master_, POLLIN, 0};
      const int ready = poll(&fd, 1, 1000);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      const ssize_t n = read(master_, buffer_, sizeof buffer_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return marker.empty();  // EIO: the child has gone
      bytes_ += static_cast<uint64_t>(n);
      if (marker.empty()) continue;
      window.append(buffer_, static_cast<size_t>(n));
      if (window.find(marker) != std::string::npos) return true;
      if (window.size() > marker.size()) {
        window.erase(0, window.size() - marker.size());
      }
    }
    return false;
  }

  // The exit status, once the terminal is closed.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) < 0) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  uint64_t bytes() const { return bytes_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  uint64_t bytes_ = 0;
  char buffer_[65536];
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void BM_ListingAgainstCat(benchmark::State& state) {
  const Fixture& fixture = TheFixture();
  const std::string printer = fixture.folder + "/LPT1";
  double talno_total = 0;
  double cat_total = 0;
  uint64_t talno_bytes = 0;
  uint64_t cat_bytes = 0;
  for (auto _ : state) {
    // cat of the screen text.
    Clock::time_point start = Clock::now();
    {
      PtyChild cat(fixture.folder, {"/bin/cat", fixture.screen_text_file});
      if (!cat.DrainUntil({}) || cat.Wait() != 0) {
        state.SkipWithError("cat did not finish");
        return;
      }
      cat_bytes = cat.bytes();
    }
    const double cat_seconds = Seconds(Clock::now() - start);

    // The listing in the program.
    std::filesystem::remove(printer);
    PtyChild talno(fixture.folder, {TALNO_BINARY});
    if (!talno.DrainUntil("Press")) {
      state.SkipWithError("no title screen");
      return;
    }
    talno.Send("x2");
    if (!talno.DrainUntil(kMenuMarker)) {
      state.SkipWithError("no true/false menu");
      return;
    }
    const uint64_t before = talno.bytes();
    start = Clock::now();
    talno.Send("4");
    if (!talno.DrainUntil(kMenuMarker)) {
      state.SkipWithError("the listing did not return to its menu");
      return;
    }
    const double talno_seconds = Seconds(Clock::now() - start);
    talno_bytes = talno.bytes() - before;
    talno.Send("55");
    if (!talno.DrainUntil({}) || talno.Wait() != 0) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }
    std::error_code error;
    if (std::filesystem::file_size(printer, error) != fixture.printed_size) {
      state.SkipWithError("the printout is not the whole listing");
      return;
    }

    state.SetIterationTime(talno_seconds);
    talno_total += talno_seconds;
    cat_total += cat_seconds;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["cat_ms"] = 1000 * cat_total / iterations;
  state.counters["talno_ms"] = 1000 * talno_total / iterations;
  state.counters["ratio"] = talno_total / cat_total;
  state.counters["talno_tty_bytes"] = static_cast<double>(talno_bytes);
  state.counters["cat_tty_bytes"] = static_cast<double>(cat_bytes);
}
BENCHMARK(BM_ListingAgainstCat)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
