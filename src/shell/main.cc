// The program: answers the command line, or enters the folder to work in,
// takes over the terminal, opens LPT1, runs the title screen, and gives the
// terminal back however the run ends.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "platform/file_host.h"
#include "platform/io_status.h"
#include "platform/machine.h"
#include "platform/ncurses_terminal.h"
#include "platform/printer.h"
#include "shell/command_line.h"
#include "shell/menus.h"

int main(int argc, char* argv[]) {
  using namespace talno;
  std::setlocale(LC_ALL, "");
  const CommandLine command = ReadCommandLine(argc, argv);
  if (command.request != CommandLine::Request::kRunProgram) {
    return AnswerCommandLine(command, argc, argv);
  }
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fputs("talno: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  if (command.folder && !EnterFolder(*command.folder)) return 1;

  int printer_error = 0;
  const std::unique_ptr<FilePrinterDevice> printer =
      FilePrinterDevice::Open(PrinterPath(), printer_error);

  std::optional<NcursesTerminal> terminal;
  try {
    terminal.emplace(stdin, stdout);
  } catch (const TerminalUnusable& error) {
    std::fprintf(stderr, "talno: %s\n", error.what());
    return 1;
  }
  Machine machine(*terminal, printer.get(), printer_error, PosixFileHost());
  const ScreenModel& screen = machine.console.screen();
  // Every way out has unwound the screens (closing their files) by the time
  // it reaches a handler here.
  try {
    TitleScreen(machine);
  } catch (const ProgramEnd& end) {
    terminal->Restore(&screen);
    return end.exit_code;
  } catch (const RuntimeError& error) {
    terminal->Restore(&screen);
    std::printf("%s\n", error.what());
    std::fflush(stdout);
    return error.code();
  } catch (const std::exception& error) {
    terminal->Restore(&screen);
    std::fprintf(stderr, "talno: %s\n", error.what());
    return 1;
  }
  terminal->Restore(&screen);
  return 0;
}
