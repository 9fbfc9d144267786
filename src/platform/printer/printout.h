// One printout on its way to paper: the bytes as printed, kept in a
// temporary file so that a long listing does not grow the program, and the
// page breaks found as its lines come in. Read back twice at the end: once
// to draw the pages, and whole (as printed, code page 437) when a printout
// that could not go out is kept in LPT1.
#ifndef TALNO_PLATFORM_PRINTER_PRINTOUT_H_
#define TALNO_PLATFORM_PRINTER_PRINTOUT_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/printer/page_layout.h"

namespace talno {

class Printout {
 public:
  // Makes the temporary file (in $TMPDIR, else /tmp; it has no name and
  // goes with the last descriptor). `error` is 0, or the errno.
  Printout(int rows_per_page, int& error);
  ~Printout();
  Printout(const Printout&) = delete;
  Printout& operator=(const Printout&) = delete;

  // The bytes as printed; lines end at a line feed (a carriage return
  // before it is not part of the line). 0 or the errno of the spool.
  int Append(std::string_view bytes);
  // A block ends here: the lines since the last end stay on one page.
  void EndBlock();
  // The printout is complete: a last line without its line end counts as
  // a line, and the last block ends.
  void Finish();

  bool empty() const { return size_ == 0; }
  uint64_t size() const { return size_; }
  std::time_t started() const { return started_; }
  const PageLayout& layout() const { return layout_; }

  // Every line in order with its offset, without its line end. 0 or the
  // errno of the spool's read.
  using LineVisitor = std::function<void(uint64_t offset, std::string_view)>;
  int ForEachLine(const LineVisitor& visit) const;
  // Appends the bytes as printed to `fd`. 0 or the errno.
  int CopyTo(int fd) const;

 private:
  void EndLine();

  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t line_start_ = 0;
  std::string line_;  // the line being printed
  std::time_t started_;
  PageLayout layout_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PRINTOUT_H_
