// Every file call of an import and an export cut short by a signal (EINTR),
// one at a time, through strace's fault injection: the run must end as the
// uninterrupted one does, with the same output and the same bank. A call is
// made again after an interruption; close is not, and its EINTR is no
// failure. The calls of the loader and the C library before main are left
// alone: they are no calls of the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/plain_run.h"
#include "e2e/work_folder.h"

namespace talno::e2e {
namespace {

constexpr char kStrace[] = "/usr/bin/strace";
// The calls that a signal can cut short (or that the program must treat as
// if it could), and the marker of main's start.
constexpr char kInterruptible[] =
    "openat,read,write,lseek,close,ftruncate,fdatasync,fsync,fcntl,flock,"
    "unlink,rename,mkdir,rmdir";
constexpr char kMainStarts[] = "rt_sigaction(SIGHUP";

struct Flow {
  const char* name;
  std::map<std::string, std::string> files;  // the folder before the run
  std::vector<std::string> arguments;
};

std::ostream& operator<<(std::ostream& out, const Flow& flow) {
  return out << flow.name;
}

const char* const kBankFiles[] = {"tfquest.dat", "mcquest.dat", "mcchoice.001",
                                  "mcchoice.002", "mcchoice.003"};

// What a run leaves: its status, what it wrote and the bank files.
struct Outcome {
  int exit_status = -1;
  std::string out;
  std::string err;
  std::map<std::string, std::string> bank;
  bool operator==(const Outcome& other) const {
    return exit_status == other.exit_status && out == other.out &&
           bank == other.bank;
  }
};

Outcome RunTraced(const Flow& flow,
                  const std::vector<std::string>& strace_options) {
  WorkFolder folder;
  for (const auto& [name, bytes] : flow.files) folder.Write(name, bytes);
  // LeakSanitizer cannot work under ptrace: in the sanitizer build the traced
  // program leaves the leak check to the untraced runs of the other tests.
  std::vector<std::string> arguments = {
      "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", folder.PathOf("trace")};
  arguments.insert(arguments.end(), strace_options.begin(),
                   strace_options.end());
  arguments.emplace_back(TALNO_BINARY);
  arguments.insert(arguments.end(), flow.arguments.begin(),
                   flow.arguments.end());
  const PlainRun run = RunWithoutTerminal(folder.path(), kStrace, arguments);
  Outcome outcome{run.exit_status, run.out, run.err, {}};
  for (const char* name : kBankFiles) {
    outcome.bank[name] = folder.Read(name).value_or("(none)");
  }
  if (strace_options.size() == 2) {  // the plain run: keep its trace
    outcome.err = folder.Read("trace").value_or("");
  }
  return outcome;
}

// Each call of the program after main has started, as strace's inject
// wants it: the call's name and its number among the calls of that name.
std::vector<std::pair<std::string, int>> CallsAfterMainStarts(
    const std::string& trace) {
  std::vector<std::pair<std::string, int>> calls;
  std::map<std::string, int> counts;
  bool started = false;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const size_t paren = line.find('(');
    if (paren == std::string::npos || line.starts_with("---") ||
        line.starts_with("+++")) {
      continue;
    }
    if (line.starts_with(kMainStarts)) started = true;
    const std::string name = line.substr(0, paren);
    if (name == "rt_sigaction") continue;
    const int number = ++counts[name];
    if (started) calls.emplace_back(name, number);
  }
  return calls;
}

class InterruptedCallsE2eTest : public ::testing::TestWithParam<Flow> {};

TEST_P(InterruptedCallsE2eTest, EveryCallInterruptedOnceChangesNothing) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is missing";
  const Flow& flow = GetParam();
  const Outcome plain = RunTraced(
      flow, {"-e", std::string("trace=") + kInterruptible + ",rt_sigaction"});
  ASSERT_EQ(plain.exit_status, 0) << plain.out;
  const auto calls = CallsAfterMainStarts(plain.err);
  ASSERT_GT(calls.size(), 20u) << plain.err;
  int failed = 0;
  for (const auto& [name, number] : calls) {
    const Outcome interrupted = RunTraced(
        flow,
        {"-e", "trace=" + name, "-e",
         "inject=" + name + ":error=EINTR:when=" + std::to_string(number)});
    if (!(interrupted == plain)) {
      ++failed;
      ADD_FAILURE() << name << " #" << number << " interrupted: exit "
                    << interrupted.exit_status << ", said " << interrupted.out
                    << interrupted.err;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << calls.size() << " runs";
}

// A bank with the debris of a cut-short save (a group no line calls for) and
// a last line without its line end, so that opening it for adding cuts,
// counts and mends before the import adds.
const std::map<std::string, std::string> kBank = {
    {"tfquest.dat", "T Old.\r\nF Older."},
    {"mcquest.dat", "3 a First?\r\n"},
    {"mcchoice.001", "1\r\n2\r\n3\r\nx\r\ny\r\nz\r\n"},
    {"mcchoice.002", ""},
    {"mcchoice.003", ""}};

std::map<std::string, std::string> WithGift() {
  std::map<std::string, std::string> files = kBank;
  files["new.gift"] =
      "Water is wet.{TRUE}\n\nPick one.{=one ~two ~three}\n\n"
      "Fire is cold.{FALSE}\n\nAnd one more.{~a =b ~c ~d}\n";
  return files;
}

INSTANTIATE_TEST_SUITE_P(
    Flows, InterruptedCallsE2eTest,
    ::testing::Values(Flow{"Import", WithGift(), {"import", "new.gift"}},
                      Flow{"ImportIntoAnEmptyFolder",
                           {{"new.gift", WithGift()["new.gift"]}},
                           {"import", "new.gift"}},
                      Flow{"Export", kBank, {"export"}},
                      Flow{
                          "ExportAsCsv", kBank, {"export", "--format", "csv"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talno::e2e
