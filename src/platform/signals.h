// Every signal the program takes, in one place. The handlers only set flags
// and write a byte to a wake pipe, so that a wait blocked in poll(2) wakes:
// hang-up, terminate and interrupt ask for a clean end (end_request.h); a
// resize, a stop (SIGTSTP) and a continue (SIGCONT) are left for the terminal
// to act on at its next wait. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) puts the terminal's modes back and dies of the same signal.
#ifndef TALNO_PLATFORM_SIGNALS_H_
#define TALNO_PLATFORM_SIGNALS_H_

#include <termios.h>

#include <functional>
#include <string_view>

namespace talno {

// Installs every handler and makes the wake pipe; SIGPIPE is ignored
// (IgnoreBrokenPipes). The first thing main does; calling it again does
// nothing.
void InstallSignalHandlers();

// Ignores SIGPIPE, so that a write to a pipe whose reader has gone (a
// printer FIFO, a print command that has ended) fails with EPIPE, a refused
// write, instead of ending the program.
void IgnoreBrokenPipes();

// For the command-line tools, which wait for nothing the handlers could
// wake: every signal above back to its default action, so that they end on
// a hang-up, an interrupt, a terminate or a closed pipe, and stop on Ctrl-Z
// and go on after `fg`, as any filter does.
void EndBySignals();
// The job-control part of that alone (stop, continue, resize), for a
// command-line tool that keeps the end handlers to finish its own way: it
// stops on Ctrl-Z and goes on after `fg`.
void UseDefaultJobControl();

// The read end of the wake pipe: readable once one of the signals above has
// come. A wait polls it beside what it waits for.
int WakeFd();
// Empties the wake pipe. Done before the flags are read, so that a signal
// that comes after the reading leaves a byte for the next poll.
void ClearWake();

// For a wait on a child process (the print command) that signals can end:
// from the first call on, SIGCHLD writes a byte to a pipe of its own (and
// restarts any call it interrupts, so that nothing else notices it). Calling
// it again does nothing.
void WatchChildEnds();
// The read end of that pipe: readable once a child has ended (or stopped)
// since the last ClearChildEnds; -1 when it could not be made.
int ChildEndFd();
// Empties it. Done before looking at the child, so that an end that comes
// after the look leaves a byte for the next poll.
void ClearChildEnds();

// What a signal left for the terminal. Take clears it.
enum class SignalNote { kResize, kStop, kContinue };
bool TakeSignalNote(SignalNote note);

// For a wait outside the terminal (a printer write that would block) whose
// poll found the wake pipe readable: empties it, ends the program if an end
// was asked for (ProgramEnd), and lets the terminal act on the notes.
void AnswerSignals();
// The terminal's part of AnswerSignals; an empty function removes it.
void SetTerminalSignalHandler(std::function<void()> handler);

// Stops the process as SIGTSTP does by default; returns once continued. The
// terminal gives itself back first and takes itself again afterwards.
void StopProcess();

// What a crash puts back: `modes` on the terminal `fd` (tcsetattr), then
// `reset` written to it (show the cursor, plain colours). At most 63 bytes
// of `reset` are kept.
void SetCrashRestore(int fd, const termios& modes, std::string_view reset);
void ClearCrashRestore();

}  // namespace talno

#endif  // TALNO_PLATFORM_SIGNALS_H_
