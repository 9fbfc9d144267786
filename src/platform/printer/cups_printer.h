// A CUPS queue as the printer, through libcups: each printout is one job,
// a PDF of laid-out pages on the queue's default paper, named by what it
// is. The queue is looked up when the program starts; at the writes the
// screens test, a queue that CUPS reports stopped, not accepting jobs, or
// held by a reason such as media-empty or offline is a printer that is not
// on line. A job that CUPS refuses, or aborts while the program runs, is
// kept in LPT1.
#ifndef TALNO_PLATFORM_PRINTER_CUPS_PRINTER_H_
#define TALNO_PLATFORM_PRINTER_CUPS_PRINTER_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/printer/paper_printer.h"

namespace talno {

class CupsPrinterDevice : public PaperPrinterDevice {
 public:
  // `queue` empty means CUPS's default queue. Throws PrinterUnusable when
  // CUPS does not answer, has no such queue, or the font is missing.
  static std::unique_ptr<CupsPrinterDevice> Open(const std::string& queue,
                                                 const std::string& keep_path);
  ~CupsPrinterDevice() override;

  const std::string& queue() const { return queue_; }

 protected:
  Paper PaperForPrintout() override;
  std::string NotReady() override;
  std::string Deliver(const Printout& printout, const Paper& paper,
                      const std::string& title,
                      const std::string& tag) override;
  void Sent(std::unique_ptr<Printout> printout) override;
  void AfterPrintout() override;

 private:
  CupsPrinterDevice(std::unique_ptr<PdfFont> font, std::string queue,
                    const std::string& keep_path);

  // A job that went to the queue, with its printout kept until CUPS has
  // finished with it.
  struct SentJob {
    int id;
    std::unique_ptr<Printout> printout;
  };
  // Keeps the printouts of jobs that CUPS aborted; forgets finished ones.
  void LookAtSentJobs();

  std::string queue_;
  std::vector<SentJob> sent_;
  int last_job_ = 0;  // the job Deliver made
};

// Why a queue with these properties (CUPS's printer-state,
// printer-is-accepting-jobs and printer-state-reasons) is not on line, or
// empty when it is.
std::string QueueNotReady(const std::string& state,
                          const std::string& accepting,
                          const std::string& reasons);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_CUPS_PRINTER_H_
