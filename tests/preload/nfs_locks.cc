// A library preloaded into the program (LD_PRELOAD) that gives it the lock
// semantics of a network folder and lets a second process watch its locks.
//
// As the Linux NFS client does, flock() becomes a POSIX record lock over the
// whole file: owned by the process, and dropped by the first close of any
// descriptor of the file. Open-file-description locks (fcntl F_OFD_*) are
// left alone; NFS keeps them per open file, as a local disk does.
//
// With TALNO_LOCK_PROBE naming a Unix socket, every write and truncation of
// a bank file (or of its kind's rollback journal) in the current folder (and
// with TALNO_LOCK_PROBE_READS=1 every read too) first asks the process
// listening there to look at the lock on that kind's question file, and waits
// for its answer: the call is made only once the prober has seen the lock as it
// stands at that step.

// The fortified inline read of the C library would clash with the one here.
#undef _FORTIFY_SOURCE
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

int probe_socket = -2;  // -2: not connected yet; -1: no prober

int ProbeSocket() {
  if (probe_socket != -2) return probe_socket;
  probe_socket = -1;
  const char* path = std::getenv("TALNO_LOCK_PROBE");
  if (path == nullptr || *path == '\0') return -1;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address),
                           sizeof address) == 0) {
    probe_socket = fd;
  } else if (fd >= 0) {
    ::close(fd);
  }
  return probe_socket;
}

// The question file whose lock guards `path`, or empty when `path` is no
// file of the bank in the current folder (copies of bank files elsewhere,
// such as kept start-overs, are no bank).
std::string QuestionFileFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash + 1);
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr ||
      folder != std::string(here) + "/") {
    return {};
  }
  const std::string_view name =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (name == "tfquest.dat" || name == "tfquest.journal") {
    return folder + "tfquest.dat";
  }
  if (name == "mcquest.dat" || name == "mcquest.journal" ||
      name == "mcchoice.001" || name == "mcchoice.002" ||
      name == "mcchoice.003") {
    return folder + "mcquest.dat";
  }
  return {};
}

// Sends "CALL PATH\nQUESTION-FILE" and waits for the one-byte answer.
void Probe(const char* call, int fd) {
  const int errno_before = errno;
  const int socket_fd = ProbeSocket();
  if (socket_fd >= 0) {
    char link[4096];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(proc.c_str(), link, sizeof link - 1);
    if (length > 0) {
      const std::string path(link, static_cast<size_t>(length));
      const std::string questions = QuestionFileFor(path);
      if (!questions.empty()) {
        const std::string message =
            std::string(call) + " " + path + "\n" + questions;
        char answer = 0;
        if (::send(socket_fd, message.data(), message.size(), MSG_NOSIGNAL) >
            0) {
          (void)::recv(socket_fd, &answer, 1, 0);
        }
      }
    }
  }
  errno = errno_before;
}

bool ProbeReads() {
  const char* reads = std::getenv("TALNO_LOCK_PROBE_READS");
  return reads != nullptr && std::strcmp(reads, "1") == 0;
}

}  // namespace

// The C library's own declarations name the parameters with reserved names.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

int flock(int fd, int operation) {
  struct flock range {};
  range.l_whence = SEEK_SET;
  switch (operation & ~LOCK_NB) {
    case LOCK_SH:
      range.l_type = F_RDLCK;
      break;
    case LOCK_EX:
      range.l_type = F_WRLCK;
      break;
    case LOCK_UN:
      range.l_type = F_UNLCK;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  const int command = (operation & LOCK_NB) != 0 ? F_SETLK : F_SETLKW;
  const int result =
      static_cast<int>(::syscall(SYS_fcntl, fd, command, &range));
  if (result < 0 && errno == EACCES) errno = EWOULDBLOCK;
  return result;
}

ssize_t write(int fd, const void* buffer, size_t size) {
  Probe("write", fd);
  return ::syscall(SYS_write, fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  Probe("pwrite", fd);
  return ::syscall(SYS_pwrite64, fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
  return pwrite(fd, buffer, size, offset);
}

int ftruncate(int fd, off_t length) {
  Probe("ftruncate", fd);
  return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}

int ftruncate64(int fd, off_t length) { return ftruncate(fd, length); }

ssize_t read(int fd, void* buffer, size_t size) {
  if (ProbeReads()) Probe("read", fd);
  return ::syscall(SYS_read, fd, buffer, size);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
