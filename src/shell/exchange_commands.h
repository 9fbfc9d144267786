// talno export and talno import: the bank to and from GIFT, Aiken and CSV.
#ifndef TALNO_SHELL_EXCHANGE_COMMANDS_H_
#define TALNO_SHELL_EXCHANGE_COMMANDS_H_

namespace talno {

// talno export [--format gift|aiken|csv] [--kind tf|mc|both] [FOLDER]
// Writes the bank to standard output in UTF-8. Exit status 0; 1 when a
// question could not be written or there is no bank; 2 for a usage error;
// the run-time error number when a file operation fails.
int RunExport(int argc, char* argv[]);

// talno import [--format gift|aiken|csv] [--skip-invalid] FILE [FOLDER]
// Adds FILE's questions at the end of the bank. Exit status 0 when all were
// added; 1 when some were refused; 2 for a usage error; the run-time error
// number when a file operation fails.
int RunImport(int argc, char* argv[]);

}  // namespace talno

#endif  // TALNO_SHELL_EXCHANGE_COMMANDS_H_
