/*
 * Collects what is printed into one printout and, when the job ends, hands it to the subclass to
 * draw and send. Both kinds of write open the printout on demand and EndJob closes it; one that
 * Deliver refuses is appended to the keep file. The counts and messages gathered there become the
 * single line that Report returns, empty when nothing failed.
 */
#include "platform/printer/paper_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace talno {
namespace {

constexpr char kDefaultTitle[] = "TALNO printout";
constexpr char kDefaultTag[] = "printout";

std::string Count(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

PaperPrinterDevice::PaperPrinterDevice(std::unique_ptr<PdfFont> font,
                                       const std::string& keep_path,
                                       std::string where)
    : font_(std::move(font)),
      keep_path_(InCurrentFolder(keep_path)),
      where_(std::move(where)),
      title_(kDefaultTitle),
      tag_(kDefaultTag) {}

PaperPrinterDevice::~PaperPrinterDevice() = default;

void PaperPrinterDevice::DescribeJob(const PrintoutDescription& description) {
  title_ = description.title;
  tag_ = description.tag;
}

// Does nothing while a printout is in hand. The paper is settled first, because its rows per page
// (59 for A4) fix the breaks as lines come in, and EndJob hands Deliver the same paper_. On an
// error printout_ stays null, so the next write tries again.
int PaperPrinterDevice::Start() {
  if (printout_ != nullptr) return 0;
  paper_ = PaperForPrintout();
  int error = 0;
  auto printout = std::make_unique<Printout>(GeometryFor(paper_).rows, error);
  if (error != 0) return error;
  printout_ = std::move(printout);
  return 0;
}

int PaperPrinterDevice::Send(std::string_view bytes) {
  if (const int error = Start(); error != 0) return error;
  return printout_->Append(bytes);
}

int PaperPrinterDevice::SendTested(std::string_view bytes) {
  // Asked before Start, so a refused write opens no printout and adds nothing to one in hand.
  if (!NotReady().empty()) return EIO;
  if (const int error = Start(); error != 0) return error;
  printout_->EndBlock();
  return printout_->Append(bytes);
}

void PaperPrinterDevice::EndBlock() {
  if (printout_ != nullptr) printout_->EndBlock();
}

void PaperPrinterDevice::EndJob() {
  if (printout_ != nullptr) {
    // Drawing a long printout takes a moment: the screen shows first.
    if (before_blocking_) before_blocking_();
    // Taken out of the member first, so the device has no printout in hand while this one is drawn
    // and sent.
    std::unique_ptr<Printout> printout = std::move(printout_);
    printout->Finish();
    if (!printout->empty()) {
      const std::string failure = Deliver(*printout, paper_, title_, tag_);
      if (failure.empty()) {
        Sent(std::move(printout));
      } else {
        KeepFailed(*printout, failure);
      }
    }
  }
  title_ = kDefaultTitle;
  tag_ = kDefaultTag;
  AfterPrintout();
}

void PaperPrinterDevice::KeepFailed(const Printout& printout,
                                    const std::string& why) {
  ++failures_;
  last_failure_ = why;
  const int fd = ::open(keep_path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  // The first error is the one reported; a failed close counts too, since the copy may then be
  // incomplete.
  int error = fd < 0 ? errno : printout.CopyTo(fd);
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    ++kept_;
  } else {
    keep_error_ = std::strerror(error);
  }
}

std::string PaperPrinterDevice::Report() const {
  if (failures_ == 0) return {};
  std::string line = "talno: " + where_ + " did not take " +
                     Count(failures_, "printout", "printouts") + " (" +
                     last_failure_ + "); ";
  if (!keep_error_.empty()) {
    line += "they could not be kept in " + keep_path_ + ": " + keep_error_;
  } else {
    line += Count(kept_, "printout", "printouts") + " kept in " + keep_path_;
  }
  return line;
}

}  // namespace talno
