// What the CUPS queue and the PDF folder share: each printout is collected
// (spooled, its pages laid out as its lines come), and at its end drawn as
// one PDF and handed on. A write the screens test asks whether the printer
// is on line, and begins a new block: the screens test the printer before
// each question and at the first line of a heading or a listing. A
// printout that cannot go out is kept whole in LPT1, as printed, and said
// when the program ends.
#ifndef TALNO_PLATFORM_PRINTER_PAPER_PRINTER_H_
#define TALNO_PLATFORM_PRINTER_PAPER_PRINTER_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/printer/page_layout.h"
#include "platform/printer/pdf_renderer.h"
#include "platform/printer/printer.h"
#include "platform/printer/printout.h"

namespace talno {

class PaperPrinterDevice : public PrinterDevice {
 public:
  ~PaperPrinterDevice() override;

  int Send(std::string_view bytes) override;
  // Refused (EIO) while the printer is not on line; else the start of a
  // block.
  int SendTested(std::string_view bytes) override;
  void EndBlock() override;
  void EndJob() override;
  std::string Report() const override;

  // The title names the job and the PDF; the tag names a PDF file.
  void DescribeJob(const PrintoutDescription& description) override;

 protected:
  // `keep_path`: where printouts that could not go out are appended (LPT1
  // in the current folder, made absolute now). `where`: the printer as the
  // report names it ("CUPS queue \"office\"").
  PaperPrinterDevice(std::unique_ptr<PdfFont> font,
                     const std::string& keep_path, std::string where);

  // The sheet of the printout that starts now.
  virtual Paper PaperForPrintout() = 0;
  // Empty when the printer is on line, else what is wrong.
  virtual std::string NotReady() = 0;
  // Sends the finished printout; empty, or why it did not go.
  virtual std::string Deliver(const Printout& printout, const Paper& paper,
                              const std::string& title,
                              const std::string& tag) = 0;
  // A printout that went out and failed later (a CUPS job aborted): kept
  // like one refused at once.
  void KeepFailed(const Printout& printout, const std::string& why);

  const PdfFont& font() const { return *font_; }

  // Takes a printout that Deliver sent, for a printer that may still fail
  // it later; the default lets it go.
  virtual void Sent(std::unique_ptr<Printout> printout) { (void)printout; }
  // Run at the end of every printout, and when the program ends with none
  // in hand.
  virtual void AfterPrintout() {}

 private:
  int Start();

  std::unique_ptr<PdfFont> font_;
  std::string keep_path_;
  std::string where_;
  std::unique_ptr<Printout> printout_;
  Paper paper_{};
  std::string title_;
  std::string tag_;

  // For the report.
  int failures_ = 0;
  std::string last_failure_;
  int kept_ = 0;
  std::string keep_error_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PAPER_PRINTER_H_
