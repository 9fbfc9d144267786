// Where a printout ends. The generators, the answer list and the listings
// each hold a PrintJob for their run: the printer knows what the printout
// is while it is open, and closing it ends the printout, so that a print
// command gets each printout as a job of its own. What is printed before a
// job opens (a heading from the header maker) stays with it.
#ifndef TALNO_PLATFORM_PRINTER_PRINT_JOB_H_
#define TALNO_PLATFORM_PRINTER_PRINT_JOB_H_

#include <string>

#include "platform/printer/printer.h"

namespace talno {

class PrintJob {
 public:
  // kWithWhatIsInHand: the printout goes on the paper in hand (a test after
  // its heading). kOnAPaperOfItsOwn: the printout in hand ends first (the
  // answer list is never under the questions).
  enum class Start { kWithWhatIsInHand, kOnAPaperOfItsOwn };

  PrintJob(Printer& printer, PrintoutDescription description,
           Start start = Start::kWithWhatIsInHand);
  // Ends the printout. Not while an exception unwinds past it: the program
  // is ending, and EndPrintoutAtExit ends the printout then. Ending may wait
  // for a print command, and a hang-up or terminate then ends the program
  // (ProgramEnd), hence the destructor that may throw.
  ~PrintJob() noexcept(false);
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // A new title, once the count is known ("TALNO test, 12 questions").
  void SetTitle(std::string title);

 private:
  Printer& printer_;
  PrintoutDescription description_;
  int exceptions_at_start_;
};

// The program's last word to the printer, on every way out: the printout
// in hand ends. A hang-up or terminate while that waits for the command
// ends the wait, and the command then gets a short while only; the exit
// status is then the signal's. Returns the exit status.
int EndPrintoutAtExit(Printer& printer, int exit_code);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PRINT_JOB_H_
