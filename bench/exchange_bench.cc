// talno export and talno import through the built program on banks of 1,000,
// 100,000 and 1,000,000 questions of each kind, against the plain commands
// that move the same bytes: an export against cat of the bank files into a
// file, an import of that export into an empty folder against cp of the
// export file and sync of the copy. Each iteration times both; the counter
// "ratio" is the program's time over the plain command's, "peak_MiB" the
// program's peak resident memory (from wait4, the programs spawned by a
// small launcher process) and "MB" the size of the
// export. TMPDIR picks the file system measured. An export's and an import's
// "ratio" is the median of its pairs' ratios (BM_Export, BM_Import).
//
// The banks are made once per size (about 150 MB of files at 1,000,000);
// TALNO_BENCH_PROGRAM names another build of the program to measure;
// BM_RoundTrip imports the export of 1,000,000 questions of each kind into
// an empty folder and fails unless the bank files come back byte for byte;
// BM_ImportOverlong imports a file of 1 MiB and of 100 MiB that is one
// record (GIFT without blank lines, a CSV quote never closed), which is
// refused, and tells its peak memory.
// --benchmark_filter picks sizes and formats, as in
//   bench/exchange_bench --benchmark_filter='/100000$'
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kFormats[] = {"gift", "aiken", "csv"};

// The program measured: the build's, or another named by TALNO_BENCH_PROGRAM
// (to measure two versions side by side).
const std::string& Program() {
  static const std::string program = [] {
    const char* named = std::getenv("TALNO_BENCH_PROGRAM");
    return std::string(named != nullptr ? named : TALNO_BINARY);
  }();
  return program;
}

std::string WorkRoot() {
  static const std::string root = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") +
                          "/talno-exchange-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return root;
}

// A text of about the length teachers type, different for every code.
std::string Text(const char* what, int code) {
  return std::string(what) + " number " + std::to_string(code) +
         " of the bank, with a few words";
}

// The bank of `count` questions of each kind, in its own folder. Written
// line by line: the benchmark's own memory stays small, since a child's
// peak that wait4 tells starts from what its parent held.
std::string BankOf(int count) {
  static std::map<int, std::string> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  std::string folder = WorkRoot() + "/bank-" + std::to_string(count);
  fs::create_directories(folder);
  std::ofstream tf(folder + "/tfquest.dat", std::ios::binary);
  std::ofstream mc(folder + "/mcquest.dat", std::ios::binary);
  std::ofstream choices[3];
  for (int i = 0; i < 3; ++i) {
    choices[i].open(folder + "/mcchoice.00" + std::to_string(i + 1),
                    std::ios::binary);
  }
  for (int code = 1; code <= count; ++code) {
    tf << (code % 2 == 0 ? "T " : "F ") << Text("Statement", code) << "\r\n";
    const int n = 3 + code % 3;
    mc << n << ' ' << static_cast<char>('a' + code % n) << ' '
       << Text("Question", code) << "\r\n";
    for (int k = 0; k < n; ++k) {
      choices[n - 3] << "Choice " << static_cast<char>('a' + k) << " of "
                     << code << "\r\n";
    }
  }
  made[count] = folder;
  return folder;
}

struct ChildRun {
  double seconds = 0;
  double peak_mib = 0;
  int status = -1;
};

// Spawns argv in `folder`, standard output to `out` (or /dev/null), and
// times it; the peak memory is wait4's.
ChildRun Spawn(const std::vector<std::string>& argv, const std::string& folder,
               const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  ChildRun run;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) ==
      0) {
    struct rusage usage {};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = status;
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// A child's peak memory as wait4 tells it starts from what the process that
// spawned it held, so the programs are spawned by a launcher forked at the
// start, while the benchmark is still small. Requests and answers go
// through two pipes: the folder, the output file and the arguments, each
// ended by a NUL, then an empty one; the answer is a ChildRun.
struct Launcher {
  int requests = -1;
  int answers = -1;
};

Launcher& TheLauncher() {
  static Launcher launcher;
  return launcher;
}

bool ReadFull(int fd, void* data, size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void WriteFull(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = write(fd, at, size);
    if (put <= 0) std::abort();
    at += put;
    size -= static_cast<size_t>(put);
  }
}

[[noreturn]] void ServeLaunches(int requests, int answers) {
  std::vector<std::string> fields;
  std::string field;
  char c = 0;
  while (ReadFull(requests, &c, 1)) {
    if (c != 0) {
      field += c;
      continue;
    }
    if (!field.empty()) {
      fields.push_back(field);
      field.clear();
      continue;
    }
    const ChildRun run =
        Spawn(std::vector<std::string>(fields.begin() + 2, fields.end()),
              fields[0], fields[1] == "-" ? "" : fields[1]);
    WriteFull(answers, &run, sizeof run);
    fields.clear();
  }
  _exit(0);
}

void StartLauncher() {
  int to_launcher[2];
  int from_launcher[2];
  if (pipe(to_launcher) != 0 || pipe(from_launcher) != 0) std::abort();
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(to_launcher[1]);
    close(from_launcher[0]);
    ServeLaunches(to_launcher[0], from_launcher[1]);
  }
  close(to_launcher[0]);
  close(from_launcher[1]);
  TheLauncher() = {to_launcher[1], from_launcher[0]};
}

ChildRun Run(const std::vector<std::string>& argv, const std::string& folder,
             const std::string& out) {
  std::string request = folder + '\0' + (out.empty() ? "-" : out) + '\0';
  for (const std::string& arg : argv) request += arg + '\0';
  request += '\0';
  WriteFull(TheLauncher().requests, request.data(), request.size());
  ChildRun run;
  if (!ReadFull(TheLauncher().answers, &run, sizeof run)) std::abort();
  return run;
}

std::string ExportOf(const std::string& format, int count) {
  std::string file =
      WorkRoot() + "/export-" + std::to_string(count) + "." + format;
  if (!fs::exists(file)) {
    Run({Program(), "export", "--format", format, "--kind",
         format == "aiken" ? "mc" : "both"},
        BankOf(count), file);
  }
  return file;
}

// Each iteration is a pair, the export and cat, run in turn in either order
// (the first of a pair alternates); "ratio" is the median of the pairs'
// ratios, which a busy machine disturbs less than a ratio of sums.
void BM_Export(benchmark::State& state, const std::string& format) {
  const int count = static_cast<int>(state.range(0));
  const std::string bank = BankOf(count);
  const std::string out = WorkRoot() + "/out";
  const std::vector<std::string> program = {
      Program(), "export", "--format",
      format,    "--kind", format == "aiken" ? "mc" : "both"};
  const std::vector<std::string> plain = {
      "/bin/sh", "-c",
      format == "aiken"
          ? "exec cat mcquest.dat mcchoice.001 mcchoice.002 mcchoice.003"
          : "exec cat tfquest.dat mcquest.dat mcchoice.001 mcchoice.002 "
            "mcchoice.003"};
  std::vector<double> ratios;
  double peak = 0;
  for (auto _ : state) {
    const bool export_first = ratios.size() % 2 == 0;
    ChildRun cat;
    if (!export_first) cat = Run(plain, bank, out);
    const ChildRun run = Run(program, bank, out);
    if (export_first) cat = Run(plain, bank, out);
    if (run.status != 0) state.SkipWithError("export failed");
    state.SetIterationTime(run.seconds);
    ratios.push_back(run.seconds / cat.seconds);
    peak = std::max(peak, run.peak_mib);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["peak_MiB"] = peak;
  state.counters["MB"] =
      static_cast<double>(fs::file_size(ExportOf(format, count))) / 1e6;
}

// The import of `file` into the folder `into`, made afresh and empty.
ChildRun ImportIntoEmpty(const std::string& into, const std::string& format,
                         const std::string& file) {
  fs::remove_all(into);
  fs::create_directories(into);
  return Run({Program(), "import", "--format", format, file}, into, "");
}

// Each iteration is a pair, the import and cp + sync of the same file, run
// in turn in either order (the first of a pair alternates); "ratio" is the
// median of the pairs' ratios, as for an export.
void BM_Import(benchmark::State& state, const std::string& format) {
  const int count = static_cast<int>(state.range(0));
  const std::string file = ExportOf(format, count);
  const std::string into = WorkRoot() + "/into";
  const auto copy = [&] {
    fs::remove_all(into);
    fs::create_directories(into);
    return Run({"/bin/sh", "-c", "cp \"$0\" copy && exec sync copy", file},
               into, "");
  };
  std::vector<double> ratios;
  double peak = 0;
  for (auto _ : state) {
    const bool import_first = ratios.size() % 2 == 0;
    ChildRun plain;
    if (!import_first) plain = copy();
    const ChildRun run = ImportIntoEmpty(into, format, file);
    if (run.status != 0) state.SkipWithError("import failed");
    if (import_first) plain = copy();
    state.SetIterationTime(run.seconds);
    ratios.push_back(run.seconds / plain.seconds);
    peak = std::max(peak, run.peak_mib);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["peak_MiB"] = peak;
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// Whether two files hold the same bytes, read in pieces (the benchmark's
// memory stays small, as above).
bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  std::string x(size_t{1} << 16, '\0');
  std::string y(x.size(), '\0');
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        x.compare(0, static_cast<size_t>(first.gcount()), y, 0,
                  static_cast<size_t>(second.gcount())) != 0) {
      return false;
    }
  }
  return first.eof() && second.eof();
}

// The round trip: the export of each format imported into an empty folder
// gives the bank files byte for byte (Aiken: the multiple-choice files).
// A difference fails the benchmark with the name of the file.
void BM_RoundTrip(benchmark::State& state, const std::string& format) {
  const int count = static_cast<int>(state.range(0));
  const std::string bank = BankOf(count);
  const std::string into = WorkRoot() + "/round-trip";
  for (auto _ : state) {
    fs::remove_all(into);
    fs::create_directories(into);
    const ChildRun run =
        Run({Program(), "import", "--format", format, ExportOf(format, count)},
            into, "");
    state.SetIterationTime(run.seconds);
    if (run.status != 0) state.SkipWithError("import failed");
    for (const char* name : {"tfquest.dat", "mcquest.dat", "mcchoice.001",
                             "mcchoice.002", "mcchoice.003"}) {
      if (format == "aiken" && std::string(name) == "tfquest.dat") continue;
      if (!SameBytes(bank + "/" + name, into + "/" + name)) {
        state.SkipWithError((std::string(name) + " differs").c_str());
      }
    }
  }
}

// A file of about `size` bytes that is one record from its second line
// on: GIFT questions without a blank line between them, or a CSV row whose
// quote is never closed. The import refuses it (exit status 1); its peak
// memory must not grow with the file.
std::string OverlongFile(const std::string& format, size_t size) {
  std::string file =
      WorkRoot() + "/overlong-" + std::to_string(size) + "." + format;
  if (fs::exists(file)) return file;
  std::ofstream out(file, std::ios::binary);
  out << (format == "gift" ? "S {T}\n\n" : "kind,answer,question\r\ntf,T,\"");
  std::string lines;
  for (int i = 0; lines.size() < (size_t{1} << 20); ++i) {
    lines += (format == "gift" ? "Q" + std::to_string(i) + " {T}\n"
                               : "tf,F,R" + std::to_string(i) + "\r\n");
  }
  for (size_t written = 0; written < size; written += lines.size()) {
    out << lines;
  }
  return file;
}

void BM_ImportOverlong(benchmark::State& state, const std::string& format) {
  const auto size = static_cast<size_t>(state.range(0));
  const std::string file = OverlongFile(format, size);
  const std::string into = WorkRoot() + "/into";
  double peak = 0;
  for (auto _ : state) {
    const ChildRun run = ImportIntoEmpty(into, format, file);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 1) {
      state.SkipWithError("the import did not refuse the file");
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peak_mib);
  }
  state.counters["peak_MiB"] = peak;
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

// Removes the banks and exports when the run ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    fs::remove_all(WorkRoot(), ignored);
  }
};

int Register() {
  for (const char* format : kFormats) {
    benchmark::RegisterBenchmark(
        ("BM_RoundTrip/" + std::string(format)).c_str(), BM_RoundTrip,
        std::string(format))
        ->Arg(1000000)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Export/" + std::string(format)).c_str(),
                                 BM_Export, std::string(format))
        ->Arg(1000)
        ->Arg(100000)
        ->Arg(1000000)
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Import/" + std::string(format)).c_str(),
                                 BM_Import, std::string(format))
        ->Arg(1000)
        ->Arg(100000)
        ->Arg(1000000)
        ->UseManualTime()
        ->Iterations(7)
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* format : {"gift", "csv"}) {
    benchmark::RegisterBenchmark(
        ("BM_ImportOverlong/" + std::string(format)).c_str(), BM_ImportOverlong,
        std::string(format))
        ->Arg(int64_t{1} << 20)
        ->Arg(int64_t{100} << 20)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}
const int registered = Register();

}  // namespace

int main(int argc, char** argv) {
  StartLauncher();
  const Cleanup cleanup;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
