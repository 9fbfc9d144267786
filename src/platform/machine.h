// Everything a screen talks to: the console, the printer, the file host and
// the one I/O status they share.
#ifndef TALNO_PLATFORM_MACHINE_H_
#define TALNO_PLATFORM_MACHINE_H_

#include "platform/files/file_host.h"
#include "platform/io_status.h"
#include "platform/printer/printer.h"
#include "platform/terminal/console.h"
#include "platform/terminal/terminal.h"

namespace talno {

struct Machine {
  // `printer_device` null means LPT1 could not be opened; `printer_error` is
  // then the errno, left pending in the status.
  Machine(Terminal& terminal, PrinterDevice* printer_device, int printer_error,
          FileHost& file_host)
      : console(terminal, io),
        printer(printer_device, io, printer_error),
        files(file_host) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  IoStatus io;
  Console console;
  Printer printer;
  FileHost& files;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_MACHINE_H_
