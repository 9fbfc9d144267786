/*
 * Turns argv into a CommandLine value first and acts on it in a second step, so that reading
 * prints nothing and a mistake is just another kind of request. ReadCommandLine checks the first
 * argument for a subcommand or for edit and leaves the rest to ReadOptions. AnswerCommandLine must
 * get the same argc and argv again, because a subcommand's arguments are not kept in the
 * CommandLine. EnterFolder stands apart: it changes the current folder of the whole process, so
 * relative paths used afterwards are taken there.
 */
#include "shell/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/files/whole_file.h"
#include "platform/io_status.h"
#include "shell/exchange_commands.h"

namespace talno {
namespace {

// The name must match argv[1] in full; AnswerCommandLine later calls run with argv moved on by
// one.
struct Subcommand {
  std::string_view name;
  SubcommandMain run;
};

// Words that, as the first argument, hand the command line to a subcommand;
// a folder of that name is given as ./NAME. "edit" is another such word: it
// runs the full screen with the bank editor.
constexpr std::array<Subcommand, 2> kSubcommands{{
    {"export", RunExport},
    {"import", RunImport},
}};

constexpr char kUsage[] =
    "Usage: talno [--help|-h] [--version|-V] [FOLDER]\n"
    "       talno edit [FOLDER]\n"
    "       talno export [--format gift|aiken|csv] [--kind tf|mc|both] "
    "[FOLDER]\n"
    "       talno import [--format gift|aiken|csv] [--skip-invalid] FILE "
    "[FOLDER]\n";

constexpr char kHelp[] =
    "TALNO keeps a bank of true/false and multiple-choice questions and\n"
    "prints test papers, answer keys, listings and test headings from it.\n"
    "\n"
    "TALNO works in FOLDER, which is created if it is missing, or else in the\n"
    "current folder: the question bank, answer.dat and the printer file LPT1\n"
    "are kept there. Give a folder named edit, export or import as ./edit,\n"
    "./export or ./import.\n"
    "\n"
    "talno edit opens the bank editor instead of the menus: browse, find,\n"
    "correct and remove questions, pick a test to print, undo any change.\n"
    "\n"
    "talno export writes the bank to standard output as GIFT or Aiken (for\n"
    "learning platforms) or CSV (for spreadsheets); talno import adds the\n"
    "questions of such a file to the bank. 'talno export --help' and 'talno\n"
    "import --help' tell more.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "\n"
    "Environment:\n"
    "  TALNO_PRINTER  where printouts go instead of the file LPT1:\n"
    "                 cups or cups:QUEUE, pages on a CUPS queue (one job "
    "each);\n"
    "                 pdf:FOLDER, each printout a PDF file in FOLDER;\n"
    "                 a file or device (a relative path is taken in FOLDER);\n"
    "                 or |COMMAND, a print command run by /bin/sh, such as\n"
    "                 '|lp', which gets plain text\n"
    "  CUPS_SERVER    the CUPS scheduler, if not the system's\n"
    "  LC_PAPER       the paper of pdf:FOLDER printouts (Letter or A4)\n"
    "  TERM           the terminal type; the terminal must show 80x25\n"
    "  COLORTERM      truecolor or 24bit: the colours as exact values\n"
    "  XTERM_VERSION, VTE_VERSION, KONSOLE_VERSION\n"
    "                 set by terminals that show 256 colours: TERM=xterm gets\n"
    "                 them\n"
    "  TALNO_COLOURS  direct, 256, 16, 8 or none: force that colour form\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                 the character set of the terminal and of print commands\n"
    "  TMPDIR         where talno import keeps the questions it has read "
    "until\n"
    "                 it adds them, when the folder it runs in cannot; where "
    "a\n"
    "                 printout for a CUPS queue or a PDF folder waits\n"
    "\n"
    "The keys, the files and the exit status are described in talno(1).\n";

// Under the version: who holds the copyright and the licence, as in LICENSE.
constexpr char kCopyright[] =
    "Copyright 2026 TALNO developers\n"
    "MIT licence: free to use, copy, change and pass on, with no warranty.\n";

// With no flag pointer, getopt_long returns the last field, so --help and -h both come out as 'h'.
// The row of nulls ends the table.
constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Only stores the complaint; AnswerCommandLine later prints it between "talno: " and the usage.
CommandLine Mistake(std::string text) {
  CommandLine command;
  command.request = CommandLine::Request::kMistake;
  command.mistake = std::move(text);
  return command;
}

// The complaint about the option getopt_long has just refused.
CommandLine RefusedOption(char* argv[]) {
  // For a refused long option, optind has already moved past it, so the argument is one back.
  const std::string_view given = argv[optind - 1];
  // getopt_long leaves the option's value in optopt when it knows the long name, and 0 when it
  // does not.
  if (optopt != 0 && given.starts_with("--")) {
    // A known long option given a value: --help=x.
    const std::string_view name = given.substr(0, given.find('='));
    return Mistake("option '" + std::string(name) + "' takes no value");
  }
  // A refused short option is named by its letter alone: for -hx the message says '-x'.
  if (optopt != 0)
    return Mistake(std::string("unknown option '-") +
                   static_cast<char>(optopt) + "'");
  // An unknown long option is repeated whole, value included: --foo=1 is shown as '--foo=1'.
  return Mistake("unknown option '" + std::string(given) + "'");
}

// The options and the folder, from argv[1] on.
CommandLine ReadOptions(int argc, char* argv[]) {
  CommandLine command;
  bool help = false;
  bool version = false;
  opterr = 0;  // the complaints are ours
  optind = 0;  // glibc: start afresh, also when read a second time
  for (;;) {
    // glibc moves operands behind the options as it scans, unless POSIXLY_CORRECT is set, so
    // "talno exams -h" reads like "talno -h exams" and the folder stands at argv[optind] after the
    // loop.
    const int option = getopt_long(argc, argv, "hV", kOptions, nullptr);
    if (option == -1) break;
    if (option == 'h') {
      help = true;
    } else if (option == 'V') {
      version = true;
    } else {
      // The first refused option ends the reading, even when -h or -V came before it.
      return RefusedOption(argv);
    }
  }
  // Tested before help and version, so surplus folders are a mistake even beside -h. For "talno a
  // b", argc is 3 and optind 1, and the message says that 'b' follows 'a'.
  if (argc - optind > 1) {
    return Mistake("one folder only, but '" + std::string(argv[optind + 1]) +
                   "' follows '" + argv[optind] + "'");
  }
  // Help wins over version in whatever order they were given, and a folder beside either is
  // dropped.
  if (help) {
    command.request = CommandLine::Request::kHelp;
  } else if (version) {
    command.request = CommandLine::Request::kVersion;
  } else if (optind < argc) {
    // An empty argument still counts as a folder here; EnterFolder is what refuses it.
    command.folder = argv[optind];
  }
  return command;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char* argv[]) {
  if (argc > 1) {
    for (const Subcommand& subcommand : kSubcommands) {
      // Only the first argument is compared, so in "talno -h export" the second word is an
      // ordinary folder.
      if (argv[1] == subcommand.name) {
        CommandLine command;
        command.request = CommandLine::Request::kSubcommand;
        command.subcommand = subcommand.run;
        return command;
      }
    }
    if (std::string_view(argv[1]) == "edit") {
      // The same options and folder after the word, which stands in for
      // the program's name.
      CommandLine command = ReadOptions(argc - 1, argv + 1);
      // "talno edit --help" stays a help request; the editor is chosen only when the program is
      // really going to run.
      command.editor = command.request == CommandLine::Request::kRunProgram;
      return command;
    }
  }
  return ReadOptions(argc, argv);
}

// A complaint on standard error that cannot be written changes nothing: the
// exit status says the same. So the results of those writes are not looked at
// here and below.
int AnswerCommandLine(const CommandLine& command, int argc, char* argv[]) {
  switch (command.request) {
    case CommandLine::Request::kHelp:
      return SayOnStandardOutput("talno", std::string(kUsage) + kHelp);
    case CommandLine::Request::kVersion:
      return SayOnStandardOutput(
          "talno", std::string("talno " TALNO_VERSION "\n") + kCopyright);
    case CommandLine::Request::kSubcommand:
      // For "talno export --kind mc" the subcommand sees "export" as its argv[0], which is where
      // getopt_long expects a program name.
      return command.subcommand(argc - 1, argv + 1);
    case CommandLine::Request::kMistake:
    // Listed to complete the switch; main does not come here with this request.
    case CommandLine::Request::kRunProgram:
      break;
  }
  (void)std::fprintf(stderr, "talno: %s\n%sTry 'talno --help' for more.\n",
                     command.mistake.c_str(), kUsage);
  return 2;
}

int SayOnStandardOutput(std::string_view who, std::string_view text) {
  const int error = WriteWhole(STDOUT_FILENO, text);
  if (error == 0) return 0;
  (void)std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n",
                     static_cast<int>(who.size()), who.data(),
                     std::strerror(error));
  // The exit status is the run-time error number for the errno value, not the errno value itself.
  return CodeForErrno(error, true);
}

// Tries the folder as it is first, so nothing is created when it can already be entered.
bool EnterFolder(const std::string& folder) {
  if (::chdir(folder.c_str()) == 0) return true;
  // Taken at once, because a later library call may overwrite errno.
  std::error_code failure(errno, std::generic_category());
  // Only a missing folder is worth creating; a refused permission or a plain file of that name is
  // reported as it is. An empty name also fails as missing, but there is nothing to create for it.
  if (failure == std::errc::no_such_file_or_directory && !folder.empty()) {
    failure.clear();
    std::filesystem::create_directories(folder, failure);
    // Creating a/b/c does not enter it, so the change is tried again, and it can still fail, for
    // instance for lack of permission.
    if (!failure && ::chdir(folder.c_str()) != 0) {
      failure.assign(errno, std::generic_category());
    }
  }
  if (!failure) return true;
  (void)std::fprintf(stderr, "talno: cannot use the folder '%s': %s\n",
                     folder.c_str(), failure.message().c_str());
  return false;
}

}  // namespace talno
