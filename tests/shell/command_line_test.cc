// What a command line asks for, read without acting on it: the forms the
// end-to-end tests do not run (a folder after "--", the editor's folder, the
// options of a subcommand left to it), and a second reading that starts
// afresh.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/exchange_commands.h"

namespace talno {
namespace {

// argv as main gets it: "talno" first, writable, ended by a null.
class Argv {
 public:
  explicit Argv(std::vector<std::string> words) : words_(std::move(words)) {
    words_.insert(words_.begin(), "talno");
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

using Request = CommandLine::Request;

TEST(ReadCommandLineTest, TellsTheRequestTheFolderAndTheEditor) {
  const struct {
    std::vector<std::string> words;
    Request request;
    std::optional<std::string> folder;
    bool editor;
  } cases[] = {
      {{}, Request::kRunProgram, std::nullopt, false},
      {{"bank"}, Request::kRunProgram, "bank", false},
      // A folder whose name begins with '-' comes after "--".
      {{"--", "-x"}, Request::kRunProgram, "-x", false},
      {{"--", "--help"}, Request::kRunProgram, "--help", false},
      {{"./export"}, Request::kRunProgram, "./export", false},
      {{"edit"}, Request::kRunProgram, std::nullopt, true},
      {{"edit", "bank"}, Request::kRunProgram, "bank", true},
      {{"edit", "edit"}, Request::kRunProgram, "edit", true},
      // Help and version answer instead of opening the editor.
      {{"edit", "--help"}, Request::kHelp, std::nullopt, false},
      {{"edit", "bank", "-V"}, Request::kVersion, std::nullopt, false},
      {{"bank", "-V"}, Request::kVersion, std::nullopt, false},
  };
  for (const auto& c : cases) {
    Argv argv(c.words);
    const CommandLine command = ReadCommandLine(argv.argc(), argv.argv());
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(command.request, c.request) << command.mistake;
    EXPECT_EQ(command.folder, c.folder);
    EXPECT_EQ(command.editor, c.editor);
  }
}

// A subcommand's options are its own: nothing after its name is read here.
TEST(ReadCommandLineTest, LeavesASubcommandItsArguments) {
  const struct {
    std::vector<std::string> words;
    SubcommandMain run;
  } cases[] = {
      {{"export"}, RunExport},
      {{"export", "--bogus", "a", "b"}, RunExport},
      {{"import", "-x", "q.gift"}, RunImport},
  };
  for (const auto& c : cases) {
    Argv argv(c.words);
    const CommandLine command = ReadCommandLine(argv.argc(), argv.argv());
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(command.request, Request::kSubcommand);
    EXPECT_EQ(command.subcommand, c.run);
    EXPECT_EQ(command.mistake, "");
  }
}

// The option reader keeps its place between calls; each reading must start
// from the first argument again.
TEST(ReadCommandLineTest, ASecondReadingStartsAfresh) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"-x"}, {"edit", "--bogus"}}) {
    SCOPED_TRACE(::testing::PrintToString(words));
    for (int reading = 0; reading < 2; ++reading) {
      Argv argv(words);
      const CommandLine command = ReadCommandLine(argv.argc(), argv.argv());
      EXPECT_EQ(command.request, Request::kMistake) << reading;
      EXPECT_NE(command.mistake.find("unknown option"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace talno
