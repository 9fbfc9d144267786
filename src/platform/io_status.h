// The single I/O status shared by console, printer and file operations, the
// failure numbers it carries, and the two ways a program ends early.
#ifndef TALNO_PLATFORM_IO_STATUS_H_
#define TALNO_PLATFORM_IO_STATUS_H_

#include <cstdint>
#include <exception>
#include <string>

namespace talno {

// Failure numbers. Host errors map to the DOS-era codes (CodeForErrno).
enum IoCode : int {
  kIoOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kFileAccessDenied = 5,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kInvalidNumericFormat = 106,
  kDiskWriteProtected = 150,
  kDeviceWriteFault = 160,
};

// Maps an errno value to a failure number; `writing` picks 101 rather than
// 100 for errors that have no code of their own.
int CodeForErrno(int error, bool writing);

// The words of the run-time error report for a failure number.
std::string DescribeIoCode(int code);

// One 16-bit status. Zero means no failure. A failure sets it; while it is
// non-zero, text reads and writes do nothing (each operation checks Pending()
// first). Reading it returns it and sets it back to zero.
class IoStatus {
 public:
  bool Pending() const { return code_ != 0; }
  int Peek() const { return code_; }
  void Fail(int code) {
    if (code_ == 0) code_ = static_cast<int16_t>(code);
  }
  int Read() {
    const int code = code_;
    code_ = 0;
    return code;
  }

 private:
  int16_t code_ = 0;
};

// Thrown by a checked operation that failed. It unwinds to main, which
// restores the terminal, prints the report and exits with the number.
class RuntimeError : public std::exception {
 public:
  explicit RuntimeError(int code);
  int code() const { return code_; }
  // "Runtime error 101: disk write error"
  const char* what() const noexcept override { return report_.c_str(); }

 private:
  int code_;
  std::string report_;
};

// Thrown to end the program normally from inside a screen (the fast-printing
// generator after an invalid code, a hang-up). Nothing more is drawn.
struct ProgramEnd {
  int exit_code = 0;
};

// The check after a checked operation: a pending failure ends the program.
inline void Check(IoStatus& io) {
  if (io.Pending()) throw RuntimeError(io.Read());
}

}  // namespace talno

#endif  // TALNO_PLATFORM_IO_STATUS_H_
