// The printer stream on LPT1: opened once at start, every write handed to the
// printer at once, a refused write reported through the I/O status. The
// printer is a file or device, or a print command that gets one job for each
// printout.
#ifndef TALNO_PLATFORM_PRINTER_PRINTER_H_
#define TALNO_PLATFORM_PRINTER_PRINTER_H_

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/io_status.h"
#include "platform/printer/printer_wait.h"

namespace talno {

// What a printout is, for a printer that names its jobs: a print queue's
// job title, a file named after the tag.
struct PrintoutDescription {
  std::string title;  // "TALNO test, 12 questions", "TALNO answer list"
  std::string tag;    // short and file-name safe: "test", "listing-tf"
};

// A printer setting that cannot work (an unknown queue, a folder that
// cannot be made): the program says it on one line and ends before the
// title screen, with exit status 1.
class PrinterUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where printed bytes (code page 437) go. The sends return 0 or the errno of
// a refused write.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual int Send(std::string_view bytes) = 0;
  // A write the screen tests (a probe, the first heading line): refused
  // unless the printer has taken it.
  virtual int SendTested(std::string_view bytes) { return Send(bytes); }
  // A block of lines that belong together ends here (a listing entry): a
  // printer that lays out pages keeps such a block on one page, and begins
  // one at each tested write too. Others ignore it; no byte is sent.
  virtual void EndBlock() {}
  // Ends the printout in hand. A file or device is one stream and ignores
  // it; a print command gets each printout as a job of its own.
  virtual void EndJob() {}
  // What the printout in hand is (or the next one, when none is open). May
  // come again before the job ends, with the count in the title once it is
  // known.
  virtual void DescribeJob(const PrintoutDescription& /*description*/) {}
  // One line for standard error when the program ends (what went wrong with
  // the printouts and where they went), or empty.
  virtual std::string Report() const { return {}; }

  void SetBeforeBlocking(BeforeBlocking hook) {
    before_blocking_ = std::move(hook);
  }

 protected:
  BeforeBlocking before_blocking_;
};

// A path opened for appending (created if missing), written with write(2)
// and no buffering. Opened non-blocking: a FIFO without a reader is waited
// for, and so is a device that is full, each in a wait that a hang-up or
// terminate ends.
class FilePrinterDevice : public PrinterDevice {
 public:
  // Returns null and sets `error` when the path cannot be opened.
  static std::unique_ptr<FilePrinterDevice> Open(
      const std::string& path, int& error,
      const BeforeBlocking& before_blocking = {});
  ~FilePrinterDevice() override;
  int Send(std::string_view bytes) override;
  void EndJob() override;
  // With SayWherePrintoutsWent: "talno: 2 printouts appended to
  // /home/me/LPT1; ...", once something was printed.
  std::string Report() const override;

  // The printer is the file LPT1 that nobody chose: the report at the end
  // says how many printouts went there, and how to print on paper.
  void SayWherePrintoutsWent(const std::string& path);

 private:
  explicit FilePrinterDevice(int fd) : fd_(fd) {}
  int fd_;
  std::string report_path_;  // empty: no report
  bool printing_ = false;    // bytes went out since the last printout
  int printouts_ = 0;
};

// `path` as seen from the current folder, made absolute for a message.
std::string InCurrentFolder(const std::string& path);

class Printer {
 public:
  // `device` may be null: the stream failed to open, and `open_error` (an
  // errno) is left pending in the status for the first checked operation.
  Printer(PrinterDevice* device, IoStatus& io, int open_error = 0);

  // Checked writes: a refused write ends the program (RuntimeError).
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});

  // The tested write: the line and its line end; a refusal sets the status
  // to 160 for CheckPrinterReady to read. Nothing is sent while a failure is
  // pending.
  void WriteLnTested(std::string_view text);

  // The lines since the last block end (or tested write) belong together.
  void EndBlock();

  // The printout in hand is finished: a print command gets what follows as
  // a new job. The screens end their printouts through PrintJob.
  void EndJob();
  void DescribeJob(const PrintoutDescription& description);

  // Run before a printer wait that would block (the terminal paints).
  void SetBeforeBlocking(BeforeBlocking hook);

 private:
  void Send(std::string_view bytes, bool tested);

  PrinterDevice* device_;
  IoStatus& io_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PRINTER_H_
