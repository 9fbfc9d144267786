// The write of the paper printers' own files (a printout's spool, a PDF in
// its folder): all of a buffer to a descriptor that blocks. Unlike the
// printer's write loop and the files' writes it never ends the program on
// a hang-up or terminate, since it runs inside cairo's output callback and
// while a printout is kept at the program's end, where no exception may
// pass.
#ifndef TALNO_PLATFORM_PRINTER_PLAIN_WRITE_H_
#define TALNO_PLATFORM_PRINTER_PLAIN_WRITE_H_

#include <string_view>

namespace talno {

// Goes on after interruptions and partial writes. Returns 0 or the errno of
// the failed write.
int WritePlain(int fd, std::string_view bytes);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PLAIN_WRITE_H_
