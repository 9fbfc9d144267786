// A folder as the printer: each printout becomes a PDF file there, named by
// the date and time it began and what it is (2026-12-21-0930-test.pdf),
// never over an older file. It is written under a temporary name and
// renamed once complete, so that a viewer never sees half a file. The
// paper is the locale's (LC_PAPER): Letter where that is Letter, else A4.
#ifndef TALNO_PLATFORM_PRINTER_PDF_FOLDER_PRINTER_H_
#define TALNO_PLATFORM_PRINTER_PDF_FOLDER_PRINTER_H_

#include <ctime>
#include <memory>
#include <string>

#include "platform/printer/paper_printer.h"

namespace talno {

class PdfFolderPrinterDevice : public PaperPrinterDevice {
 public:
  // Makes the folder (and those above it) when missing. Throws
  // PrinterUnusable when it cannot be made or written, or the font is
  // missing.
  static std::unique_ptr<PdfFolderPrinterDevice> Open(
      const std::string& folder, const std::string& keep_path);

  const std::string& folder() const { return folder_; }

 protected:
  Paper PaperForPrintout() override { return paper_; }
  std::string NotReady() override;
  std::string Deliver(const Printout& printout, const Paper& paper,
                      const std::string& title,
                      const std::string& tag) override;

 private:
  PdfFolderPrinterDevice(std::unique_ptr<PdfFont> font, std::string folder,
                         const std::string& keep_path);

  std::string folder_;
  Paper paper_;
};

// The file name of a printout begun at `when` (local time) with `tag`, the
// `copy`th of that name (1 for the first): 2026-12-21-0930-test.pdf, then
// 2026-12-21-0930-test-2.pdf.
std::string PdfFileName(std::time_t when, const std::string& tag, int copy);

// The locale's paper (LC_PAPER).
Paper LocalePaper();

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PDF_FOLDER_PRINTER_H_
