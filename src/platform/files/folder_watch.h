// A watch on the current folder: a descriptor that becomes readable when a
// file in the folder is written, made, renamed or removed (inotify), so that
// a screen waiting for a key can also wake when another program changed the
// files. Where the system offers no watch, fd() is -1 and nothing wakes.
#ifndef TALNO_PLATFORM_FILES_FOLDER_WATCH_H_
#define TALNO_PLATFORM_FILES_FOLDER_WATCH_H_

namespace talno {

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  int fd() const { return fd_; }
  // Reads every event waiting, so that the descriptor sleeps again.
  void Drain() const;

 private:
  int fd_ = -1;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_FILES_FOLDER_WATCH_H_
