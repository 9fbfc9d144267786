#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/end_request.h"

namespace talno {

std::string PrinterPath() {
  const char* path = std::getenv("TALNO_PRINTER");
  return (path != nullptr && *path != '\0') ? path : "LPT1";
}

std::unique_ptr<FilePrinterDevice> FilePrinterDevice::Open(
    const std::string& path, int& error) {
  // A printer on a pipe whose reader has gone must be a refused write
  // (EPIPE), not the end of the program by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  error = 0;
  return std::unique_ptr<FilePrinterDevice>(new FilePrinterDevice(fd));
}

FilePrinterDevice::~FilePrinterDevice() { ::close(fd_); }

int FilePrinterDevice::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      // A blocked printer must not keep a hang-up or terminate from ending
      // the program.
      if (errno == EINTR) {
        HonourEndRequest();
        continue;
      }
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

Printer::Printer(PrinterDevice* device, IoStatus& io, int open_error)
    : device_(device), io_(io) {
  if (device_ == nullptr) {
    io_.Fail(CodeForErrno(open_error != 0 ? open_error : ENOENT, true));
  }
}

void Printer::Send(std::string_view bytes) {
  if (io_.Pending()) return;
  if (device_ == nullptr || device_->Send(bytes) != 0) {
    io_.Fail(kDeviceWriteFault);
  }
}

void Printer::Write(std::string_view text) {
  Send(text);
  Check(io_);
}

void Printer::WriteChar(char c) { Write(std::string_view(&c, 1)); }

void Printer::WriteInt(int value) { Write(std::to_string(value)); }

void Printer::WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void Printer::WriteLnTested(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Send(line);
}

}  // namespace talno
