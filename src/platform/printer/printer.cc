/*
 * Appends printouts to an opened path and counts them for a closing report, and puts an I/O status
 * between the program and whichever device it prints on. Printer's constructor turns a failed open
 * into a pending status; after that its writes meet in Send, which drops bytes while a failure is
 * pending. Write and WriteLn then pass the status to Check, while WriteLnTested leaves it for the
 * caller.
 */
#include "platform/printer/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace talno {
namespace {

constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;

// A FIFO refuses a non-blocking writer until it has a reader (ENXIO). Waits
// for someone to open it, then tries again; returns the descriptor or -errno.
int OpenWhenRead(const std::string& path,
                 const BeforeBlocking& before_blocking) {
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return -errno;
  // -ENXIO stands for no reader yet; a watch that cannot be set replaces it, and the loop is
  // skipped.
  int result = -ENXIO;
  if (::inotify_add_watch(watch, path.c_str(), IN_OPEN) < 0) {
    result = -errno;
  }
  try {
    while (result == -ENXIO) {
      // Tried again after the watch is in place, so a reader that came
      // before it is not missed.
      const int fd = ::open(path.c_str(), kOpenFlags | O_NONBLOCK, 0644);
      if (fd >= 0) {
        result = fd;
        break;
      }
      if (errno != ENXIO) {
        result = -errno;
        break;
      }
      // IN_OPEN tells that the path was opened, not by whom, so the next open decides.
      WaitForFd(watch, POLLIN, before_blocking);
      char events[4096];
      // Empties the queue until read gives -1 (EAGAIN); events left in it would end the next wait
      // at once.
      while (::read(watch, events, sizeof events) > 0) {
      }
    }
  } catch (...) {
    ::close(watch);
    throw;
  }
  ::close(watch);
  return result;
}

}  // namespace

std::unique_ptr<FilePrinterDevice> FilePrinterDevice::Open(
    const std::string& path, int& error,
    const BeforeBlocking& before_blocking) {
  int fd = ::open(path.c_str(), kOpenFlags | O_NONBLOCK, 0644);
  // Failures travel as negative numbers: EACCES (13) makes fd -13, and error gets 13.
  if (fd < 0)
    fd = errno == ENXIO ? OpenWhenRead(path, before_blocking) : -errno;
  if (fd < 0) {
    error = -fd;
    return nullptr;
  }
  error = 0;
  return std::unique_ptr<FilePrinterDevice>(new FilePrinterDevice(fd));
}

FilePrinterDevice::~FilePrinterDevice() { ::close(fd_); }

int FilePrinterDevice::Send(std::string_view bytes) {
  const int error = WriteWaiting(fd_, bytes, before_blocking_);
  // A refused or empty write starts no printout, and EndJob clears the mark, so two ends in a row
  // count once.
  if (error == 0 && !bytes.empty()) printing_ = true;
  return error;
}

void FilePrinterDevice::EndJob() {
  if (printing_) ++printouts_;
  printing_ = false;
}

void FilePrinterDevice::SayWherePrintoutsWent(const std::string& path) {
  report_path_ = InCurrentFolder(path);
}

std::string FilePrinterDevice::Report() const {
  if (report_path_.empty() || printouts_ == 0) return {};
  return "talno: " + std::to_string(printouts_) +
         (printouts_ == 1 ? " printout" : " printouts") + " appended to " +
         report_path_ +
         "; to print on paper start TALNO with TALNO_PRINTER=cups, or with "
         "TALNO_PRINTER=pdf:FOLDER for PDF files";
}

std::string InCurrentFolder(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char folder[4096];
  // Without a current folder to name, or with one too long for the buffer, the path stays
  // relative.
  if (::getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

Printer::Printer(PrinterDevice* device, IoStatus& io, int open_error)
    : device_(device), io_(io) {
  if (device_ == nullptr) {
    io_.Fail(CodeForErrno(open_error != 0 ? open_error : ENOENT, true));
  }
}

void Printer::Send(std::string_view bytes, bool tested) {
  if (io_.Pending()) return;
  if (device_ == nullptr) {
    io_.Fail(kDeviceWriteFault);
    return;
  }
  const int error = tested ? device_->SendTested(bytes) : device_->Send(bytes);
  // The device's own errno is not kept: each refusal sets the same code.
  if (error != 0) io_.Fail(kDeviceWriteFault);
}

void Printer::Write(std::string_view text) {
  Send(text, false);
  Check(io_);
}

void Printer::WriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void Printer::WriteLnTested(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Send(line, true);
}

void Printer::EndBlock() {
  if (device_ != nullptr) device_->EndBlock();
}

void Printer::EndJob() {
  if (device_ != nullptr) device_->EndJob();
}

void Printer::DescribeJob(const PrintoutDescription& description) {
  if (device_ != nullptr) device_->DescribeJob(description);
}

void Printer::SetBeforeBlocking(BeforeBlocking hook) {
  if (device_ != nullptr) device_->SetBeforeBlocking(std::move(hook));
}

}  // namespace talno
