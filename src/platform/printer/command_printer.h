// A print command as the printer: a shell command line run through /bin/sh
// that reads the printout on its standard input, in the locale's character
// set. Each printout is one job, one run of the command: it starts with the
// first byte printed and ends at EndJob, when the command's input is closed
// and the command waited for. Nothing printed is lost: a job the command
// could not take is appended, as printed (code page 437), to a file.
#ifndef TALNO_PLATFORM_PRINTER_COMMAND_PRINTER_H_
#define TALNO_PLATFORM_PRINTER_COMMAND_PRINTER_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/locale_text.h"
#include "platform/printer/printer.h"

namespace talno {

class CommandPrinterDevice : public PrinterDevice {
 public:
  // `command` without its '|'; `keep_path` is where failed jobs go (LPT1 in
  // the current folder), made absolute now for the report.
  CommandPrinterDevice(std::string command, const std::string& keep_path);
  // Closes the job's input but does not wait: EndJob is the orderly end.
  ~CommandPrinterDevice() override;
  CommandPrinterDevice(const CommandPrinterDevice&) = delete;
  CommandPrinterDevice& operator=(const CommandPrinterDevice&) = delete;

  // Starts a job if none is open. A command that has failed in the middle
  // of a job takes no more of it: the rest is kept with the job's text.
  int Send(std::string_view bytes) override;
  // Also waits until the command has read the bytes, so that a command that
  // cannot run, or has stopped, refuses the write: the screen then shows
  // the printer dialog. A command that has not read them within 2 seconds
  // is taken for one that never will and ended. The job so far is kept, and
  // the write sent again starts a new job.
  int SendTested(std::string_view bytes) override;
  // Closes the command's input and waits for it; a command that fails keeps
  // the job. Ending the program by hang-up or terminate, the command gets a
  // short while to finish and is then left running on its own.
  void EndJob() override;
  // "talno: print command "lp" exited with status 1 (...); 1 printout kept
  // in /home/me/LPT1", or empty when every job went through.
  std::string Report() const override;

 private:
  int Deliver(std::string_view bytes, bool tested);
  int Start();
  int Spawn(int input);  // the command on `input`; 0 or an error number
  // Waits for the command to end, at most `milliseconds` (-1: as long as it
  // takes, in a wait that a hang-up or terminate ends). 0 once it has ended
  // (`status` then holds how), -1 when the time is up, or the error number
  // of a failed waitpid.
  int AwaitEnd(int& status, int milliseconds);
  // Whether the command has read all that was written to it, waiting at
  // most `milliseconds` (-1: until it has, or has gone).
  enum class Reading { kRead, kNotYet, kGone };
  Reading AwaitRead(int milliseconds);
  // Ends a command that did not read a probe; the failure to report.
  std::string EndHungCommand();
  // Closes the input, waits, and says how the command ended: empty when it
  // exited with status 0.
  std::string Finish();
  // Ends the job in hand with `failure` (empty: it went through).
  void CloseJob(const std::string& failure);
  void Keep(std::string_view text);

  std::string command_;
  std::string keep_path_;
  Cp437Converter converter_;

  pid_t pid_ = -1;
  int input_ = -1;             // the write end of the command's standard input
  bool one_page_pipe_ = true;  // else the unread bytes are counted
  int messages_ = -1;       // what the command wrote on its stdout and stderr
  std::string job_;         // the job's text as printed (code page 437)
  std::string broken_;      // why the command took no more of the job
  bool cut_short_ = false;  // a write was under way when the program ended

  // For the report.
  int failures_ = 0;
  std::string last_failure_;
  int kept_ = 0;
  std::string keep_error_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_COMMAND_PRINTER_H_
