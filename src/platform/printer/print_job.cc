/*
 * Tells the printer what the printout is when a job opens or its title changes, and ends the
 * printout when the job closes.
 */
#include "platform/printer/print_job.h"

#include <exception>
#include <utility>

#include "platform/io_status.h"

namespace talno {

PrintJob::PrintJob(Printer& printer, PrintoutDescription description,
                   Start start)
    : printer_(printer),
      description_(std::move(description)),
      exceptions_at_start_(std::uncaught_exceptions()) {
  if (start == Start::kOnAPaperOfItsOwn) printer_.EndJob();
  printer_.DescribeJob(description_);
}

PrintJob::~PrintJob() noexcept(false) {
  // Compared with the count at the start, so a job opened during an unwinding (1 then, 1 now)
  // still ends its printout.
  if (std::uncaught_exceptions() > exceptions_at_start_) return;
  printer_.EndJob();
}

void PrintJob::SetTitle(std::string title) {
  description_.title = std::move(title);
  printer_.DescribeJob(description_);
}

int EndPrintoutAtExit(Printer& printer, int exit_code) {
  try {
    printer.EndJob();
  } catch (const ProgramEnd& end) {
    printer.EndJob();
    return end.exit_code;
  }
  return exit_code;
}

}  // namespace talno
