// The command line of the built program: help, version and mistakes answered
// without the terminal and without a file made; a FOLDER worked in, made when
// missing; a folder that cannot be made refused before the terminal is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// Help output must start with this text, and a mistake must repeat it in full after the complaint,
// so a change to the program's usage has to be made here too.
const std::string kUsage =
    "Usage: talno [--help|-h] [--version|-V] [FOLDER]\n"
    "       talno edit [FOLDER]\n"
    "       talno export [--format gift|aiken|csv] [--kind tf|mc|both] "
    "[FOLDER]\n"
    "       talno import [--format gift|aiken|csv] [--skip-invalid] FILE "
    "[FOLDER]\n";

// Files and folders in `folder`, recursively.
std::vector<std::string> Contents(const std::string& folder) {
  // Folders are entries of their own: a file school/bank/LPT1 gives three names. A link is listed
  // but not followed.
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(folder)) {
    // Works on the text of the paths alone, so a link keeps its own name even when it leads
    // nowhere.
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  // The iterator's order is unspecified; sorting lets a caller compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// One command line and its answer. An empty mistake means the answer is expected on standard
// output, any other text that it is expected on standard error.
struct AnswerCase {
  const char* name;
  std::vector<std::string> arguments;
  int exit_status;
  // Standard output starts with this (the whole of it for the version).
  std::string out_start;
  // The complaint, the first line on standard error ("" for none).
  std::string mistake;
};

// GoogleTest finds this by argument-dependent lookup and shows the case by name in its messages
// instead of dumping the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class CommandLineAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Runs the program in a new folder and checks status, both streams and the folder, so that a
// request that also made a file such as LPT1 would fail.
TEST_P(CommandLineAnswerTest, AnswersWithoutTerminalOrFiles) {
  const AnswerCase& c = GetParam();
  WorkFolder folder;
  const PlainRun run =
      RunWithoutTerminal(folder.path(), TALNO_BINARY, c.arguments);
  EXPECT_EQ(run.exit_status, c.exit_status) << run.out << run.err;
  EXPECT_TRUE(Contents(folder.path()).empty()) << "a file was made";
  // Exactly one stream may carry text. The help goes on after the usage lines, so only its start
  // is compared; a complaint is compared to the last byte.
  if (c.mistake.empty()) {
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with(c.out_start)) << run.out;
  } else {
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "talno: " + c.mistake + "\n" + kUsage +
                           "Try 'talno --help' for more.\n");
  }
  // Every line fits an 80-column terminal.
  std::istringstream lines(run.out + run.err);
  // The stream not in use is expected to be empty, so joining the two does not run lines together.
  // getline drops the newline: 79 bytes pass and 80 fail.
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
  }
}

// The version is joined in by the compiler as a neighbouring string literal, so the macro must
// expand to a quoted string.
const std::string kVersion =
    "talno " TALNO_EXPECTED_VERSION
    "\n"
    "Copyright 2026 TALNO developers\n"
    "MIT licence: free to use, copy, change and pass on, with no warranty.\n";

// Besides the plain requests, these fix which rule wins: help beats version in either spelling,
// help still counts after a folder, and an unknown letter bundled with -h is a mistake with status
// 2.
INSTANTIATE_TEST_SUITE_P(
    Requests, CommandLineAnswerTest,
    ::testing::Values(
        AnswerCase{"LongHelp", {"--help"}, 0, kUsage, ""},
        AnswerCase{"ShortHelp", {"-h"}, 0, kUsage, ""},
        AnswerCase{"AbbreviatedHelp", {"--he"}, 0, kUsage, ""},
        AnswerCase{"HelpAfterAFolder", {"bank", "--help"}, 0, kUsage, ""},
        AnswerCase{"HelpWinsOverVersion", {"-V", "-h"}, 0, kUsage, ""},
        AnswerCase{"LongVersion", {"--version"}, 0, kVersion, ""},
        AnswerCase{"ShortVersion", {"-V"}, 0, kVersion, ""},
        AnswerCase{"UnknownLongOption",
                   {"--bogus"},
                   2,
                   "",
                   "unknown option '--bogus'"},
        AnswerCase{"UnknownShortOption", {"-x"}, 2, "", "unknown option '-x'"},
        AnswerCase{
            "UnknownOptionBesideHelp", {"-hq"}, 2, "", "unknown option '-q'"},
        AnswerCase{"ValueForAnOption",
                   {"--help=yes"},
                   2,
                   "",
                   "option '--help' takes no value"},
        AnswerCase{"TwoFolders",
                   {"a", "b"},
                   2,
                   "",
                   "one folder only, but 'b' follows 'a'"},
        // After "edit" the same options and one folder.
        AnswerCase{"EditorHelp", {"edit", "-h"}, 0, kUsage, ""},
        AnswerCase{"EditorTwoFolders",
                   {"edit", "a", "b"},
                   2,
                   "",
                   "one folder only, but 'b' follows 'a'"},
        AnswerCase{"EditorUnknownOption",
                   {"edit", "--bogus"},
                   2,
                   "",
                   "unknown option '--bogus'"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The parameter is the option to run, placed as it stands in a shell command.
class AnswerToAFullDiskTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AnswerToAFullDiskTest, IsAFailureToldOnStandardError) {
  WorkFolder folder;
  // The shell is there for the redirection: writes to /dev/full fail with "No space left on
  // device". After -c and its script, the next argument becomes $0, here the program's path. exec
  // replaces the shell, so the status read is the program's own.
  const PlainRun run = RunWithoutTerminal(
      folder.path(), "/bin/sh",
      {"-c", std::string("exec \"$0\" ") + GetParam() + " >/dev/full",
       TALNO_BINARY});
  EXPECT_EQ(run.exit_status, 101);  // disk write error
  EXPECT_EQ(run.err,
            "talno: cannot write to standard output: No space left on "
            "device\n");
}

INSTANTIATE_TEST_SUITE_P(HelpAndVersion, AnswerToAFullDiskTest,
                         ::testing::Values("--help", "--version"));

TEST(CommandLineE2eTest, VersionFirstLineIsTheNameAndDigitsAndDots) {
  WorkFolder folder;
  const PlainRun run = RunWithoutTerminal(folder.path(), TALNO_BINARY, {"-V"});
  // Also guards the substr below, which needs at least the six characters of "talno ".
  ASSERT_TRUE(run.out.starts_with("talno ")) << run.out;
  // Takes what follows the name up to and including the newline. For "talno 1.2.3\n" the newline
  // is at 11, so 11 + 1 - 6 = 6 characters are kept: "1.2.3\n".
  const std::string number = run.out.substr(6, run.out.find('\n') + 1 - 6);
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
  EXPECT_EQ(number.find_first_not_of("0123456789.\n"), std::string::npos);
  EXPECT_EQ(number.back(), '\n');
}

// Looks in the part of the help beyond kUsage, which names none of these variables.
TEST(CommandLineE2eTest, HelpNamesTheEnvironmentItReads) {
  WorkFolder folder;
  const PlainRun run = RunWithoutTerminal(folder.path(), TALNO_BINARY, {"-h"});
  for (const char* variable : {"TALNO_PRINTER", "TERM", "LANG"}) {
    EXPECT_NE(run.out.find(variable), std::string::npos) << variable;
  }
}

// Here standard output is a terminal, where the program could otherwise go on to set up its
// screen. Control sequences begin with the escape byte, so its absence shows that none was sent.
TEST(CommandLineE2eTest, HelpOnATerminalSendsNoControlSequence) {
  SessionOptions options;
  options.arguments = {"--help"};
  PtySession session(options);
  session.Start();
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_NE(session.Output().find("Usage: talno"), std::string::npos);
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
      << session.Output();
  EXPECT_TRUE(Contents(session.folder().path()).empty());
}

// FOLDER: the program starts there and keeps its files there, not in the
// folder it was started from.
struct FolderCase {
  const char* name;
  // The folder is given by its absolute path in another temporary folder
  // (true) or relative to the starting folder (false).
  bool elsewhere;
  // Relative to the root the test works out; for an absolute case the root's path is put in front.
  std::string folder;
  // It exists before the run.
  bool exists;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderArgumentTest : public ::testing::TestWithParam<FolderCase> {};

// Starts the program with the folder as its argument, leaves it at the first screen, then looks
// for LPT1 to see which folder it worked in.
TEST_P(FolderArgumentTest, StartsThereAndKeepsItsFilesThere) {
  const FolderCase& c = GetParam();
  // Declared before the session, so it outlives it: the program may be working in this folder
  // until the session ends.
  WorkFolder other;
  const std::string base = c.elsewhere ? other.path() + "/" : std::string();
  SessionOptions options;
  options.arguments = {base + c.folder};
  PtySession session(options);
  // The same place seen from the test: a relative argument counts from the session's folder, an
  // absolute one from the other folder.
  const std::string root = c.elsewhere ? other.path() : session.folder().path();
  // Must come before Start, or the program would meet a missing folder and the case would test
  // something else.
  if (c.exists) std::filesystem::create_directories(root + "/" + c.folder);

  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key to continue"))
      << session.Dump();
  session.Send("q");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  const std::filesystem::path work = std::filesystem::path(root) / c.folder;
  EXPECT_TRUE(std::filesystem::is_regular_file(work / "LPT1"));
  if (c.elsewhere) {
    // Only an absolute case can ask for an empty starting folder. A relative one has its work
    // folder inside it, so there the check is just that no LPT1 lies at the top.
    EXPECT_TRUE(Contents(session.folder().path()).empty())
        << "a file was made in the starting folder";
  } else {
    EXPECT_FALSE(session.folder().Exists("LPT1"));
  }
}

// The first case needs two levels made, school and then bank. "./export" shows that a path prefix
// keeps a folder's name from being taken for the subcommand.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderArgumentTest,
    ::testing::Values(
        FolderCase{"MissingFolderAndParentAreMade", false, "school/bank",
                   false},
        FolderCase{"ExistingFolderByAbsolutePath", true, "bank", true},
        FolderCase{"MissingFolderByAbsolutePath", true, "bank", false},
        FolderCase{"FolderNamedLikeASubcommand", false, "./export", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A folder that cannot be used: one line on standard error, exit status 1,
// before the terminal is taken and before LPT1 is made.
struct RefusedFolderCase {
  const char* name;
  std::string argument;
  // The folder as given and the reason.
  std::string complaint;
};

void PrintTo(const RefusedFolderCase& c, std::ostream* out) { *out << c.name; }

class RefusedFolderTest : public ::testing::TestWithParam<RefusedFolderCase> {};

// Sets up one regular file and one dangling link for all the cases, then expects the complaint to
// be the only output and the folder to be left as it was.
TEST_P(RefusedFolderTest, SaysWhyAndEndsWithStatusOne) {
  const RefusedFolderCase& c = GetParam();
  SessionOptions options;
  options.arguments = {c.argument};
  PtySession session(options);
  session.folder().Write("notes", "a regular file\r\n");
  std::filesystem::create_symlink("/nonexistent/bank",
                                  session.folder().PathOf("dangling"));
  session.Start();
  ASSERT_EQ(session.WaitForExit(), 1) << session.Dump();
  // Compares the whole output, so a control sequence before or after the complaint would fail too.
  // The terminal turns the program's "\n" into "\r\n".
  EXPECT_EQ(session.Output(),
            "talno: cannot use the folder " + c.complaint + "\r\n");
  // The outer parentheses keep the macro from splitting its arguments at the comma in the list.
  // The names stand in the sorted order Contents gives.
  EXPECT_EQ(Contents(session.folder().path()),
            (std::vector<std::string>{"dangling", "notes"}));
}

// The empty name is still an argument: it must be refused, not taken as if no folder had been
// given.
INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolderTest,
    ::testing::Values(
        RefusedFolderCase{"UnderARegularFile", "notes/bank",
                          "'notes/bank': Not a directory"},
        RefusedFolderCase{"ARegularFile", "notes", "'notes': Not a directory"},
        // Missing, but its parent is a link to nowhere: it cannot be made.
        RefusedFolderCase{"UnderADanglingLink", "dangling/bank",
                          "'dangling/bank': File exists"},
        RefusedFolderCase{"EmptyName", "", "'': No such file or directory"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace talno::e2e
