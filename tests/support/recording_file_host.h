// A faulty file host that also logs, in order, the calls that put lines in
// the files and make them durable: "copy NAME", "sync NAME", "sync folder".
// Tests of a commit's order derive from it to log more kinds of call.
#ifndef TALNO_TESTS_SUPPORT_RECORDING_FILE_HOST_H_
#define TALNO_TESTS_SUPPORT_RECORDING_FILE_HOST_H_

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/faulty_file_host.h"

namespace talno::testing {

class RecordingFileHost : public FaultyFileHost {
 public:
  int Open(const std::string& path, int flags, int mode) override {
    const int fd = FaultyFileHost::Open(path, flags, mode);
    if (fd >= 0) names[fd] = path;
    return fd;
  }
  ssize_t CopyRange(int from, off_t* from_at, int to, off_t* to_at,
                    size_t size) override {
    log.push_back("copy " + names[to]);
    return FaultyFileHost::CopyRange(from, from_at, to, to_at, size);
  }
  int Sync(int fd) override {
    log.push_back("sync " + names[fd]);
    return FaultyFileHost::Sync(fd);
  }
  int SyncFolder(int fd) override {
    log.emplace_back("sync folder");
    return FaultyFileHost::SyncFolder(fd);
  }

  std::vector<std::string> log;
  std::map<int, std::string> names;  // open descriptors and their paths
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_RECORDING_FILE_HOST_H_
