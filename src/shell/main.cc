// The program: answers the command line, or enters the folder to work in,
// takes over the terminal, opens LPT1, runs the title screen, and gives the
// terminal back however the run ends.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "editor/bank_editor.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"
#include "platform/machine.h"
#include "platform/printer/print_job.h"
#include "platform/printer/printer_setting.h"
#include "platform/signals.h"
#include "platform/terminal/ncurses_terminal.h"
#include "shell/command_line.h"
#include "shell/menus.h"

int main(int argc, char* argv[]) {
  using namespace talno;
  // First of all, so that a hang-up or terminate during start-up (a printer
  // open that waits for a FIFO's reader) already ends the program cleanly.
  InstallSignalHandlers();
  // An unknown locale leaves "C" in force, which the terminal copes with.
  (void)std::setlocale(LC_ALL, "");
  const CommandLine command = ReadCommandLine(argc, argv);
  if (command.request != CommandLine::Request::kRunProgram) {
    return AnswerCommandLine(command, argc, argv);
  }
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    // A complaint or report that cannot be written changes nothing: the exit
    // status says it too. The same holds for those below.
    (void)std::fputs("talno: standard input and output must be a terminal\n",
                     stderr);
    return 1;
  }
  if (command.folder && !EnterFolder(*command.folder)) return 1;

  // The terminal before the printer, so that a printer open that waits (a
  // FIFO without its reader) leaves a screen to give back.
  std::optional<NcursesTerminal> terminal;
  try {
    terminal.emplace(stdin, stdout);
  } catch (const TerminalUnusable& error) {
    (void)std::fprintf(stderr, "talno: %s\n", error.what());
    return 1;
  }
  int printer_error = 0;
  std::unique_ptr<PrinterDevice> printer;
  try {
    printer = OpenPrinterDevice(PrinterPath(), printer_error);
  } catch (const ProgramEnd& end) {
    terminal->Restore(nullptr);
    return end.exit_code;
  } catch (const PrinterUnusable& error) {
    terminal->Restore(nullptr);
    (void)std::fprintf(stderr, "talno: %s\n", error.what());
    return 1;
  }
  Machine machine(*terminal, printer.get(), printer_error, PosixFileHost());
  const ScreenModel& screen = machine.console.screen();
  machine.printer.SetBeforeBlocking([&] { terminal->Show(screen); });

  int exit_code = 0;
  std::string report;     // the run-time error report, on standard output
  std::string complaint;  // anything else that went wrong, on standard error
  // Every way out has unwound the screens (closing their files) by the time
  // it reaches a handler here.
  try {
    if (command.editor) {
      EditBank(machine);
    } else {
      TitleScreen(machine);
    }
  } catch (const ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const RuntimeError& error) {
    exit_code = error.code();
    report = error.what();
  } catch (const std::exception& error) {
    exit_code = 1;
    complaint = std::string("talno: ") + error.what();
  }
  // Every way out ends the printout in hand, so that a print command gets it
  // as a job.
  exit_code = EndPrintoutAtExit(machine.printer, exit_code);
  terminal->Restore(&screen);
  if (!report.empty()) {
    // Where the terminal itself is gone, the report can only go to standard
    // error.
    // A report that cannot be written changes nothing: the exit status is
    // the error's number.
    FILE* to = terminal->lost() ? stderr : stdout;
    (void)std::fprintf(to, "%s\n", report.c_str());
    (void)std::fflush(to);
  }
  if (!complaint.empty()) (void)std::fprintf(stderr, "%s\n", complaint.c_str());
  if (printer != nullptr) {
    const std::string printing = printer->Report();
    if (!printing.empty()) (void)std::fprintf(stderr, "%s\n", printing.c_str());
  }
  return exit_code;
}
