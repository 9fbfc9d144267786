// talno export and talno import refusing their command lines: each mistake
// told on standard error with the usage, exit status 2, and nothing read or
// made; a folder that cannot be used told alone, status 1. Each command runs
// in a child process, since it sets the signal handling and the folder.
#include "shell/exchange_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `command` with `words` after its name, standard output and error
// going to files of the current folder.
CommandRun RunInChild(SubcommandMain command, const std::string& name,
                      std::vector<std::string> words) {
  words.insert(words.begin(), name);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0) {
      ::_exit(99);
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int status = 98;
    try {
      status = command(static_cast<int>(words.size()), argv.data());
    } catch (...) {
      // told by the status
    }
    ::_exit(status);
  }
  CommandRun run;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  return run;
}

class ExchangeCommandsTest : public ::testing::Test {
 protected:
  CommandRun Run(SubcommandMain command, const std::string& name,
                 const std::vector<std::string>& words) {
    CommandRun run = RunInChild(command, name, words);
    run.out = folder_.Read("out.txt");
    run.err = folder_.Read("err.txt");
    return run;
  }
  // The bank files and the file named on the command line are all that may
  // be here besides the two outputs.
  static bool NothingMade() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (name != "out.txt" && name != "err.txt" && name != "q.gift") {
        return false;
      }
    }
    return true;
  }

  TempFolder folder_;
};

constexpr char kExportUsage[] =
    "Usage: talno export [--format gift|aiken|csv] [--kind tf|mc|both] "
    "[FOLDER]\n";
constexpr char kImportUsage[] =
    "Usage: talno import [--format gift|aiken|csv] [--skip-invalid] FILE "
    "[FOLDER]\n";

TEST_F(ExchangeCommandsTest, AMistakeIsToldWithTheUsageAndEndsWithStatus2) {
  folder_.Write("q.gift", "Water is wet. {T}\n");
  const struct {
    SubcommandMain command;
    const char* name;
    std::vector<std::string> words;
    std::string complaint;
  } cases[] = {
      {RunExport, "export", {"--bogus"}, "unknown option '--bogus'"},
      {RunExport, "export", {"-x"}, "unknown option '-x'"},
      {RunExport,
       "export",
       {"--format"},
       "option '--format' needs a value, or takes none"},
      {RunExport,
       "export",
       {"--help=yes"},
       "option '--help' needs a value, or takes none"},
      {RunExport,
       "export",
       {"--format", "docx"},
       "the format is gift, aiken or csv, not 'docx'"},
      {RunExport,
       "export",
       {"--kind", "all"},
       "the kind is tf, mc or both, not 'all'"},
      {RunExport, "export", {"a", "b"}, "one folder only"},
      // The other command's options are unknown here.
      {RunImport,
       "import",
       {"--kind", "tf", "q.gift"},
       "unknown option '--kind'"},
      {RunImport,
       "import",
       {"--skip-invalid=yes", "q.gift"},
       "option '--skip-invalid' needs a value, or takes none"},
      {RunImport,
       "import",
       {"--format=docx", "q.gift"},
       "the format is gift, aiken or csv, not 'docx'"},
      {RunImport,
       "import",
       {"q.gift", "bank", "more"},
       "one file and one folder only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + (" " + ::testing::PrintToString(c.words)));
    const CommandRun run = Run(c.command, c.name, c.words);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "talno " + std::string(c.name) + ": " + c.complaint + "\n" +
                  (c.command == RunExport ? kExportUsage : kImportUsage) +
                  "Try 'talno " + c.name + " --help' for more.\n");
    EXPECT_TRUE(NothingMade());
  }
}

TEST_F(ExchangeCommandsTest, AnExportFromAFolderThatCannotBeUsedSaysWhy) {
  folder_.Write("notes", "");
  const struct {
    const char* folder;
    const char* reason;
  } cases[] = {
      {"missing", "No such file or directory"},
      {"notes", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const CommandRun run = Run(RunExport, "export", {c.folder});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("talno export: cannot use the folder '") +
                           c.folder + "': " + c.reason + "\n");
    EXPECT_FALSE(folder_.Exists("missing"));
  }
}

}  // namespace
}  // namespace talno::testing
