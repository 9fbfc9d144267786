#include "platform/files/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace talno {

FolderWatch::FolderWatch() {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  // Writes end with a close or a rename in most programs, but a program may
  // keep a file open while it writes (another TALNO's entry screen does).
  constexpr uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE |
                               IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (::inotify_add_watch(fd_, ".", kEvents) < 0) {
    (void)::close(fd_);  // no watch: the screens read again at a key
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) (void)::close(fd_);
}

void FolderWatch::Drain() const {
  if (fd_ < 0) return;
  // The events themselves do not matter: the screen compares its stamp.
  alignas(inotify_event) char events[4096];
  while (::read(fd_, events, sizeof events) > 0) {
  }
}

}  // namespace talno
