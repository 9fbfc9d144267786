// A CUPS scheduler of the test's own: its configuration, spool, logs and
// socket in a temporary folder, so that nothing of the machine's own CUPS is
// read or touched. Its queue prints to a FIFO that a reader empties into one
// file per job.
#ifndef TALNO_TESTS_E2E_CUPS_SCHEDULER_H_
#define TALNO_TESTS_E2E_CUPS_SCHEDULER_H_

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_session.h"

namespace talno::e2e {

// A program run to its end: exit status and what it wrote on stdout, and
// on stderr too `with_errors` (else that goes nowhere).
struct CommandResult {
  int status = -1;
  std::string out;
};
CommandResult RunCommand(const std::vector<std::string>& argv,
                         bool with_errors = false);

class CupsScheduler {
 public:
  // The queue every job goes to.
  static constexpr char kQueue[] = "talno";

  CupsScheduler() = default;
  // Stops the scheduler and the reader.
  ~CupsScheduler();
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // Starts cupsd and makes the queue. Returns an empty string, or why the
  // scheduler could not run (with the end of its error log).
  std::string Start();

  const std::string& socket() const { return socket_; }
  // Another queue on the same output, with `page_size` ("A4", "Letter") as
  // its default paper. Empty, or why lpadmin failed.
  std::string AddQueue(const std::string& name, const std::string& page_size);
  // A CUPS command (cupsdisable, cupsenable, cupsreject, lpadmin, ...) run
  // against this scheduler; its output includes its errors.
  CommandResult Admin(const std::string& command,
                      const std::vector<std::string>& arguments) const;
  // The jobs the scheduler has completed, of every queue ("talno-1", ...).
  std::vector<std::string> CompletedJobs() const;
  // Waits until `count` jobs are completed and their output has been read;
  // false if that does not happen in `timeout`.
  bool WaitForCompletedJobs(size_t count, std::chrono::seconds timeout) const;
  // The document the scheduler received for job `job` (1-based), kept by
  // PreserveJobFiles, and what the queue made of it.
  std::string ReceivedDocument(int job) const;
  // The PDFs the queue has put out, in order.
  std::vector<std::string> Outputs() const;
  // The PDF of job `job` (1-based) in a file of its own.
  std::string OutputPath(int job) const;
  std::string ErrorLogTail() const;

 private:
  void ReadOutputs();

  WorkFolder folder_;
  std::string socket_;
  std::string fifo_;
  pid_t pid_ = -1;
  std::thread reader_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex output_mutex_;
  std::string output_;  // everything the queue put out
};

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_CUPS_SCHEDULER_H_
