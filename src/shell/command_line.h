// The command line: talno [--help|-h] [--version|-V] [FOLDER], talno edit
// [FOLDER] for the bank editor, and the subcommands named by a first
// argument.
#ifndef TALNO_SHELL_COMMAND_LINE_H_
#define TALNO_SHELL_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>

namespace talno {

// A subcommand's main: argv[0] is the subcommand's name, the rest its
// arguments. Returns the exit status.
using SubcommandMain = int (*)(int argc, char* argv[]);

// What a command line asks for.
struct CommandLine {
  enum class Request {
    kRunProgram,  // the full screen, in `folder` if given
    kHelp,
    kVersion,
    kMistake,     // an unknown option or a surplus argument, told in `mistake`
    kSubcommand,  // `subcommand` runs with the arguments from its name on
  };
  Request request = Request::kRunProgram;
  std::optional<std::string> folder;
  bool editor = false;  // `talno edit`: the bank editor instead of the menus
  std::string mistake;
  SubcommandMain subcommand = nullptr;
};

// Reads the command line without acting on it.
CommandLine ReadCommandLine(int argc, char* argv[]);

// Answers every request but kRunProgram: the help or version text on
// standard output, the mistake and the usage on standard error, or the
// subcommand's run. Touches neither the terminal nor a file. Returns the
// exit status.
int AnswerCommandLine(const CommandLine& command, int argc, char* argv[]);

// Writes `text` to standard output for `who` ("talno", "talno export").
// Returns 0, or the run-time error number of a write that failed (a full
// disk), which is then told on standard error.
int SayOnStandardOutput(std::string_view who, std::string_view text);

// Makes `folder` the current folder, creating it and its missing parents
// first. When that cannot be done, says why in one line on standard error
// and returns false.
bool EnterFolder(const std::string& folder);

}  // namespace talno

#endif  // TALNO_SHELL_COMMAND_LINE_H_
