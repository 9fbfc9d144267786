/*
 * Carries the export and import commands from their arguments to an exit status, with results on
 * standard output and complaints on standard error, so that exported text can be redirected
 * unmixed. Export enters its folder, streams the bank through an ExportOut and must flush that
 * before it can claim success. Import works in two phases: a ChunkedReader feeds a StagingSink,
 * which stages questions in a BankImport and counts refusals, and only after the whole file is
 * read does Commit add them to the bank. The target folder is entered between the phases, so FILE
 * is found from the folder the command started in.
 */
#include "shell/exchange_commands.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/bank_exchange.h"
#include "exchange/chunked_reading.h"
#include "exchange/exchange_question.h"
#include "exchange/exchange_report.h"
#include "exchange/export_out.h"
#include "exchange/format_table.h"
#include "platform/end_request.h"
#include "platform/files/file_host.h"
#include "platform/files/whole_file.h"
#include "platform/io_status.h"
#include "platform/signals.h"
#include "shell/command_line.h"

namespace talno {
namespace {

// The status AnswerCommandLine also gives for a mistake, kept apart from 1, which stands for work
// refused or done in part.
constexpr int kUsageError = 2;

constexpr char kExportUsage[] =
    "Usage: talno export [--format gift|aiken|csv] [--kind tf|mc|both] "
    "[FOLDER]\n";
constexpr char kImportUsage[] =
    "Usage: talno import [--format gift|aiken|csv] [--skip-invalid] FILE "
    "[FOLDER]\n";

constexpr char kExportHelp[] =
    "Writes the question bank of FOLDER (or of the current folder) to\n"
    "standard output in UTF-8, each kind in code order: true/false first,\n"
    "then multiple choice.\n"
    "\n"
    "  --format gift   GIFT, for learning platforms (the default); each\n"
    "                  question named by kind and code, as ::MC 7::\n"
    "  --format aiken  Aiken, multiple-choice questions only\n"
    "  --format csv    CSV with a header row, one question a row\n"
    "  --kind tf|mc|both\n"
    "                  the kinds to write (default: both; mc for Aiken)\n"
    "  -h, --help      print this help and exit\n";

constexpr char kImportHelp[] =
    "Adds the questions of FILE at the end of the question bank of FOLDER\n"
    "(or of the current folder), in the order of the file, and prints how\n"
    "many were added and the codes they got. The format comes from\n"
    "--format or from the file's ending: .gift or .txt, .aiken, .csv.\n"
    "A question the bank cannot hold is refused with its line and reason on\n"
    "standard error, and then nothing is added.\n"
    "\n"
    "  --format gift|aiken|csv  the format of FILE\n"
    "  --skip-invalid           add the other questions all the same\n"
    "  -h, --help               print this help and exit\n";

// One line on standard error. A failure to write there has nowhere left to
// be told, so its result is let go.
void Tell(const std::string& line) {
  static_cast<void>(WriteWhole(STDERR_FILENO, line + "\n"));
}

// The usage text ends in its own line break, so the hint starts a new line and Tell adds the last
// break. Returning the status lets a caller complain and leave in one statement.
int UsageError(std::string_view command, const std::string& complaint,
               const char* usage) {
  const std::string name(command);
  Tell("talno " + name + ": " + complaint + "\n" + usage + "Try 'talno " +
       name + " --help' for more.");
  return kUsageError;
}

// The options both commands read, and the operands left after them.
struct Arguments {
  bool help = false;
  // Empty when not given: export then takes gift, while import goes by the file's name.
  std::optional<std::string> format;
  // Set only by export, since import's option table has no --kind.
  std::optional<std::string> kind;
  bool skip_invalid = false;
  // In the order given: for export the folder, for import FILE and then the folder.
  std::vector<std::string> operands;
  std::string complaint;  // set when the command line is wrong
};

Arguments ReadArguments(int argc, char* argv[], bool is_import) {
  // These values are what getopt_long returns for the long options. Only h is also in the short
  // option string, so -f, -k and -s are refused as unknown.
  enum { kFormat = 'f', kKind = 'k', kSkip = 's', kHelp = 'h' };
  // Two tables, so that --skip-invalid is unknown to export and --kind is unknown to import.
  const option export_options[] = {
      {"format", required_argument, nullptr, kFormat},
      {"kind", required_argument, nullptr, kKind},
      {"help", no_argument, nullptr, kHelp},
      {nullptr, 0, nullptr, 0}};
  const option import_options[] = {
      {"format", required_argument, nullptr, kFormat},
      {"skip-invalid", no_argument, nullptr, kSkip},
      {"help", no_argument, nullptr, kHelp},
      {nullptr, 0, nullptr, 0}};
  Arguments arguments;
  opterr = 0;  // the complaints are ours
  optind = 0;  // glibc: start afresh
  for (;;) {
    const int option = getopt_long(
        argc, argv, "h", is_import ? import_options : export_options, nullptr);
    if (option == -1) break;
    switch (option) {
      case kFormat:
        // A repeated option replaces the earlier value, so the last --format counts.
        arguments.format = optarg;
        break;
      case kKind:
        arguments.kind = optarg;
        break;
      case kSkip:
        arguments.skip_invalid = true;
        break;
      case kHelp:
        arguments.help = true;
        break;
      default: {
        const std::string given = argv[optind - 1];
        // A known long option ends up here either without the value it needs (a final --format) or
        // with one it does not take (--help=x). optopt is set in both cases, so one wording serves
        // both.
        arguments.complaint = optopt != 0 && given.starts_with("--")
                                  ? "option '" +
                                        given.substr(0, given.find('=')) +
                                        "' needs a value, or takes none"
                                  : "unknown option '" + given + "'";
        return arguments;
      }
    }
  }
  // glibc has moved the operands to the end by now, so they may stand before, between or after the
  // options.
  for (int i = optind; i < argc; ++i) arguments.operands.emplace_back(argv[i]);
  return arguments;
}

// Writes a command's line (or its help) to standard output; see
// SayOnStandardOutput.
int Say(std::string_view command, std::string_view text) {
  return SayOnStandardOutput("talno " + std::string(command), text);
}

// Shared by the normal end of an import and both of its handlers, so a run that is cut short still
// reports what reached the bank.
int SayAdded(const AddedCodes& added, size_t refused, size_t replaced) {
  return Say("import", AddedLine(added, refused, replaced));
}

// kNotRegularFile has its own wording; other numbers are taken as errno values.
std::string FileError(int error) {
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}

// What an import found in its file: each refusal is told as it is found,
// each question the bank can hold is staged.
class StagingSink final : public PartSink {
 public:
  // Keeps references, so the file name and the import must outlive the sink; RunImport declares
  // both before it.
  StagingSink(const std::string& file, BankImport& import)
      : file_(file), import_(import) {}

  void Take(const ExchangeQuestion& question) override {
    replaced_ += static_cast<size_t>(question.replaced);
    import_.Stage(question);
  }
  // The batch form of Take: the questions come already made, so their number and the count of
  // replaced characters are passed in instead of being read from each question.
  void TakeMade(const MadeBatch& made, size_t questions,
                size_t replaced) override {
    replaced_ += replaced;
    import_.StageMade(made, questions);
  }
  // Does not stop the reading, so one run tells the refusals of the whole file. The count later
  // decides whether anything is committed.
  void Refuse(Refusal&& refusal) override {
    Tell(RefusalLine(file_, refusal));
    ++refused_;
  }
  size_t refused() const { return refused_; }
  // The characters given their nearest form in the questions staged.
  size_t replaced() const { return replaced_; }

 private:
  const std::string& file_;
  BankImport& import_;
  size_t refused_ = 0;
  size_t replaced_ = 0;
};

}  // namespace

int RunExport(int argc, char* argv[]) {
  EndBySignals();
  const Arguments arguments = ReadArguments(argc, argv, false);
  // Comes before help, so a wrong option beside --help is still a usage error.
  if (!arguments.complaint.empty()) {
    return UsageError("export", arguments.complaint, kExportUsage);
  }
  if (arguments.help) {
    return Say("export", std::string(kExportUsage) + kExportHelp);
  }
  // The default name must be one the table knows, because the complaint below dereferences
  // arguments.format, which is empty when no format was given.
  const ExchangeFormat* format = FormatNamed(arguments.format.value_or("gift"));
  if (format == nullptr) {
    return UsageError("export",
                      "the format is " + std::string(kFormatNames) + ", not '" +
                          *arguments.format + "'",
                      kExportUsage);
  }
  // Without --kind, true/false questions are included only where the format holds them. So
  // "--format aiken" alone passes the check below, while a --kind that asks for true/false
  // questions with it is refused.
  ExchangeKinds kinds{format->holds_true_false, true};
  if (arguments.kind) {
    const std::optional<ExchangeKinds> named = KindsNamed(*arguments.kind);
    if (!named) {
      return UsageError(
          "export", "the kind is tf, mc or both, not '" + *arguments.kind + "'",
          kExportUsage);
    }
    kinds = *named;
  }
  // The message names Aiken outright, so another format without true/false questions would need
  // its own wording.
  if (kinds.true_false && !format->holds_true_false) {
    return UsageError("export",
                      "Aiken holds multiple-choice questions only; give "
                      "--kind mc or another format",
                      kExportUsage);
  }
  if (arguments.operands.size() > 1) {
    return UsageError("export", "one folder only", kExportUsage);
  }
  const std::string folder =
      arguments.operands.empty() ? "." : arguments.operands[0];
  // Unlike import, which uses EnterFolder, export does not create a missing folder: there would be
  // no bank in it to write.
  if (::chdir(folder.c_str()) != 0) {
    Tell("talno export: cannot use the folder '" + folder +
         "': " + std::strerror(errno));
    return 1;
  }

  IoStatus io;
  ExportOut out(STDOUT_FILENO);
  // Set by the callback below. A question that cannot be written is told and the export goes on,
  // so the fact has to be kept for the exit status.
  bool any_left_out = false;
  bool found = false;
  try {
    found = ExportBank(PosixFileHost(), io, kinds, *format, out,
                       [&](const std::string& line) {
                         any_left_out = true;
                         Tell("talno export: " + line);
                       });
  } catch (const RuntimeError& error) {
    Tell(std::string("talno export: ") + error.what());
    return error.code();
  }
  if (!found) {
    Tell("talno export: no question bank in '" + folder + "'");
    return 1;
  }
  // Output may still be waiting in out, so a full disk can show up only here. The RuntimeError is
  // not thrown; it is made for its message and code.
  if (const int error = out.Flush()) {
    const RuntimeError failure(CodeForErrno(error, true));
    Tell(std::string("talno export: ") + failure.what());
    return failure.code();
  }
  return any_left_out ? 1 : 0;
}

int RunImport(int argc, char* argv[]) {
  // A hang-up, an interrupt or a terminate is noted by the handlers main
  // installed: the import stops at the next piece of the file or before the
  // next kind's commit (never inside one), says what was added, and ends
  // with 128 + the signal. Ctrl-Z stops it as it stops any filter.
  UseDefaultJobControl();
  const Arguments arguments = ReadArguments(argc, argv, true);
  if (!arguments.complaint.empty()) {
    return UsageError("import", arguments.complaint, kImportUsage);
  }
  if (arguments.help) {
    return Say("import", std::string(kImportUsage) + kImportHelp);
  }
  if (arguments.operands.empty()) {
    return UsageError("import", "which file? FILE is missing", kImportUsage);
  }
  // At most FILE and FOLDER, so a third operand is a mistake.
  if (arguments.operands.size() > 2) {
    return UsageError("import", "one file and one folder only", kImportUsage);
  }
  const std::string& file = arguments.operands[0];
  // A given --format wins over the name: questions.txt with --format csv is read as CSV.
  const ExchangeFormat* format =
      arguments.format ? FormatNamed(*arguments.format) : FormatOfFile(file);
  if (format == nullptr) {
    return UsageError("import",
                      arguments.format
                          ? "the format is " + std::string(kFormatNames) +
                                ", not '" + *arguments.format + "'"
                          : "cannot tell the format of '" + file +
                                "' from its name; give --format " +
                                std::string(kFormatNames),
                      kImportUsage);
  }

  IoStatus io;
  BankImport import(PosixFileHost(), io);
  StagingSink sink(file, import);
  // Declared outside the try block so that the handlers can report what Commit had recorded before
  // it was stopped.
  AddedCodes added;
  try {
    // Lives inside the try block, so it is destroyed before a handler reads the counts of the sink
    // it feeds.
    ChunkedReader reader(format->make_reader, sink,
                         ChunkedOptionsForThisMachine());
    const int error = ReadFileInPieces(file, [&](std::string_view piece) {
      HonourEndRequest();
      reader.Feed(piece);
    });
    // The file may fail after some pieces were staged; returning here leaves them uncommitted and
    // the bank as it was.
    if (error != 0) {
      Tell("talno import: " + file + ": " + FileError(error));
      return error == kNotRegularFile ? kFileAccessDenied
                                      : CodeForErrno(error, false);
    }
    // Must come before the refusals are counted, since the last question may be complete only once
    // the reader knows that the file has ended.
    reader.Finish();
    // With 2 questions refused and 8 staged, nothing is added and the status is 1; with
    // --skip-invalid the 8 go on to Commit.
    if (sink.refused() > 0 && !arguments.skip_invalid) {
      const int failed =
          Say("import", NothingAddedLine(sink.refused(), import.staged()));
      // A summary that could not be written gives its own error number in place of 1.
      return failed != 0 ? failed : 1;
    }
    // Done after the refusal check, so a refused import does not create the folder. Entering it
    // earlier would also change where a relative FILE is looked for.
    if (arguments.operands.size() == 2 && !EnterFolder(arguments.operands[1])) {
      return 1;
    }
    import.Commit(added);
    // Catches a signal that came during the commit, so the run still ends with that signal's
    // status after reporting the added questions.
    HonourEndRequest();
  } catch (const ProgramEnd& end) {
    // The result is let go, because the exit status must tell of the signal.
    SayAdded(added, sink.refused(), sink.replaced());
    return end.exit_code;
  } catch (const RuntimeError& error) {
    SayAdded(added, sink.refused(), sink.replaced());
    Tell(std::string("talno import: ") + error.what());
    return error.code();
  }
  if (const int failed = SayAdded(added, sink.refused(), sink.replaced()))
    return failed;
  // Reached with refusals only under --skip-invalid: the other questions were added, yet the
  // status is 1 so that a script can notice.
  return sink.refused() > 0 ? 1 : 0;
}

}  // namespace talno
