#include "platform/printer/pdf_folder_printer.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/printer/plain_write.h"

namespace talno {
namespace {

// More copies of one name in one minute than anyone prints.
constexpr int kMostCopies = 1000;

// Makes `path` and the folders above it, from the top down; 0 or the
// errno.
int MakeFolders(const std::string& path) {
  size_t end = path.find('/', 1);
  for (;;) {
    const std::string folder = path.substr(0, end);
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    } else if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      return errno;
    }
    if (end == std::string::npos) return 0;
    end = path.find('/', end + 1);
  }
}

std::string Usable(const std::string& folder) {
  if (const int error = MakeFolders(folder); error != 0) {
    return std::strerror(error);
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

// A word-sized item of nl_langinfo: the value stands in the pointer.
unsigned LanginfoWord(nl_item item) {
  return static_cast<unsigned>(
      reinterpret_cast<uintptr_t>(::nl_langinfo(item)));
}

}  // namespace

Paper LocalePaper() {
  return PaperForMillimetres(LanginfoWord(_NL_PAPER_WIDTH),
                             LanginfoWord(_NL_PAPER_HEIGHT));
}

std::string PdfFileName(std::time_t when, const std::string& tag, int copy) {
  std::tm local{};
  char stamp[32];
  if (::localtime_r(&when, &local) == nullptr ||
      std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local) == 0) {
    stamp[0] = '\0';
  }
  std::string name = std::string(stamp) + "-" + tag;
  if (copy > 1) {
    // Two appends, not "-" + ...: GCC 12 warns falsely (-Wrestrict) on a
    // literal put before a string, in the release build.
    name += '-';
    name += std::to_string(copy);
  }
  return name + ".pdf";
}

std::unique_ptr<PdfFolderPrinterDevice> PdfFolderPrinterDevice::Open(
    const std::string& folder, const std::string& keep_path) {
  if (folder.empty()) {
    throw PrinterUnusable("TALNO_PRINTER=pdf: names no folder (pdf:FOLDER)");
  }
  if (const std::string why = Usable(folder); !why.empty()) {
    throw PrinterUnusable("cannot print into the folder " + folder + ": " +
                          why);
  }
  std::string why;
  std::unique_ptr<PdfFont> font = PdfFont::Load(why);
  if (font == nullptr) throw PrinterUnusable(why);
  return std::unique_ptr<PdfFolderPrinterDevice>(
      new PdfFolderPrinterDevice(std::move(font), folder, keep_path));
}

PdfFolderPrinterDevice::PdfFolderPrinterDevice(std::unique_ptr<PdfFont> font,
                                               std::string folder,
                                               const std::string& keep_path)
    : PaperPrinterDevice(std::move(font), keep_path, "the folder " + folder),
      folder_(std::move(folder)),
      paper_(LocalePaper()) {}

std::string PdfFolderPrinterDevice::NotReady() { return Usable(folder_); }

std::string PdfFolderPrinterDevice::Deliver(const Printout& printout,
                                            const Paper& paper,
                                            const std::string& title,
                                            const std::string& tag) {
  if (std::string why = Usable(folder_); !why.empty()) return why;
  std::string part = folder_ + "/.talno-printout-XXXXXX";
  const int fd = ::mkostemp(part.data(), O_CLOEXEC);
  if (fd < 0) return std::string("cannot write there: ") + std::strerror(errno);
  (void)::fchmod(fd, 0644);  // as a file made with open(2) and the umask
  int error = 0;
  std::string drawn =
      RenderPdf(printout, paper, font(), title, [&](std::string_view bytes) {
        error = WritePlain(fd, bytes);
        return error == 0;
      });
  if (error == 0 && ::fdatasync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) drawn = std::strerror(error);
  for (int copy = 1; drawn.empty(); ++copy) {
    const std::string name =
        folder_ + "/" + PdfFileName(printout.started(), tag, copy);
    if (::renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, name.c_str(),
                    RENAME_NOREPLACE) == 0) {
      return {};
    }
    // A file system that cannot rename without replacing: a second name
    // that must be new, then the temporary one goes.
    if (errno == EINVAL && ::link(part.c_str(), name.c_str()) == 0) {
      (void)::unlink(part.c_str());  // the PDF is there under its name
      return {};
    }
    if (errno != EEXIST || copy == kMostCopies) drawn = std::strerror(errno);
  }
  (void)::unlink(part.c_str());  // what is left of a file that failed
  return drawn;
}

}  // namespace talno
