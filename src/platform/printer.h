// The printer stream on LPT1: opened once at start, every write handed to the
// device at once, a refused write reported through the I/O status.
#ifndef TALNO_PLATFORM_PRINTER_H_
#define TALNO_PLATFORM_PRINTER_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/io_status.h"

namespace talno {

// Where printed bytes go. Send returns 0 or the errno of a refused write.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  virtual int Send(std::string_view bytes) = 0;
};

// The real device: a path opened for appending (created if missing), written
// with write(2) and no buffering.
class FilePrinterDevice : public PrinterDevice {
 public:
  // Returns null and sets `error` when the path cannot be opened.
  static std::unique_ptr<FilePrinterDevice> Open(const std::string& path,
                                                 int& error);
  ~FilePrinterDevice() override;
  int Send(std::string_view bytes) override;

 private:
  explicit FilePrinterDevice(int fd) : fd_(fd) {}
  int fd_;
};

// The path of LPT1: $TALNO_PRINTER, or the file LPT1 in the current folder.
std::string PrinterPath();

class Printer {
 public:
  // `device` may be null: the stream failed to open, and `open_error` (an
  // errno) is left pending in the status for the first checked operation.
  Printer(PrinterDevice* device, IoStatus& io, int open_error = 0);

  // Checked writes: a refused write ends the program (RuntimeError).
  void Write(std::string_view text);
  void WriteChar(char c);
  void WriteInt(int value);
  void WriteLn(std::string_view text = {});

  // The tested write: the line and its line end; a refusal sets the status
  // to 160 for CheckPrinterReady to read. Nothing is sent while a failure is
  // pending.
  void WriteLnTested(std::string_view text);

 private:
  void Send(std::string_view bytes);

  PrinterDevice* device_;
  IoStatus& io_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_H_
