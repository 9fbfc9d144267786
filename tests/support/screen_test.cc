#include "support/screen_test.h"

#include <sstream>

#include "platform/cp437.h"
#include "platform/signals.h"

namespace talno::testing {
namespace {

const char kHexDigits[] = "0123456789ABCDEF";

std::string RowText(const ScreenModel& screen, int row) {
  std::string out;
  for (int column = 1; column <= ScreenModel::kColumns; ++column) {
    AppendUtf8(Cp437ToUnicode(screen.At(column, row).ch), out);
  }
  return out;
}

// An expected row written in UTF-8, as its CP437 bytes: characters with no
// CP437 byte become '?', control characters pass unchanged.
std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    char32_t ch = lead;
    int extra = 0;
    if (lead >= 0xF0) {
      ch = lead & 0x07;
      extra = 3;
    } else if (lead >= 0xE0) {
      ch = lead & 0x0F;
      extra = 2;
    } else if (lead >= 0xC0) {
      ch = lead & 0x1F;
      extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
      ch = (ch << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
    }
    if (ch < 32 || ch == 127) {
      out += static_cast<char>(ch);  // control characters pass unchanged
      continue;
    }
    const int byte = UnicodeToCp437(ch);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Outcome outcome) {
  switch (outcome) {
    case Outcome::kReturned:
      return out << "returned";
    case Outcome::kWaitingForKey:
      return out << "waiting for a key";
    case Outcome::kProgramEnd:
      return out << "program end";
    case Outcome::kRuntimeError:
      return out << "run-time error";
  }
  return out;
}

std::string DumpGrid(const ScreenModel& screen) {
  std::ostringstream out;
  out << "     ";
  for (int tens = 0; tens < ScreenModel::kColumns / 10; ++tens) {
    out << "1234567890";
  }
  out << "\n";
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    out << (row < 10 ? " " : "") << row << " |" << RowText(screen, row)
        << "|\n";
  }
  out << "foreground/background:\n";
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    std::string fg;
    std::string bg;
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      fg += kHexDigits[screen.At(column, row).foreground];
      bg += kHexDigits[screen.At(column, row).background];
    }
    out << (row < 10 ? " " : "") << row << " |" << fg << "|\n";
    out << "    |" << bg << "|\n";
  }
  out << "cursor at column " << screen.cursor_column() << ", row "
      << screen.cursor_row() << "\n";
  return out.str();
}

// As the program does first of all: a printer whose reader has gone refuses
// the write instead of ending the test.
ScreenTest::ScreenTest() {
  IgnoreBrokenPipes();
  Rebuild(PosixFileHost(), &printer_, 0);
}

void ScreenTest::Rebuild(FileHost& host, PrinterDevice* device,
                         int printer_error) {
  machine_.reset();
  machine_ = std::make_unique<Machine>(terminal_, device, printer_error, host);
}

void ScreenTest::UseFileHost(FileHost& host) { Rebuild(host, &printer_, 0); }

void ScreenTest::UseUnopenablePrinter(int error) {
  Rebuild(PosixFileHost(), nullptr, error);
}

void ScreenTest::UsePrinter(PrinterDevice& device) {
  Rebuild(PosixFileHost(), &device, 0);
}

RunResult ScreenTest::Run(const std::function<void(Machine&)>& screen_fn) {
  RunResult result;
  try {
    screen_fn(*machine_);
  } catch (const ScriptEnded&) {
    result.outcome = Outcome::kWaitingForKey;
  } catch (const ProgramEnd& end) {
    result.outcome = Outcome::kProgramEnd;
    result.exit_code = end.exit_code;
  } catch (const RuntimeError& error) {
    result.outcome = Outcome::kRuntimeError;
    result.exit_code = error.code();
  }
  return result;
}

RunResult ScreenTest::RunAsFromMenu(
    const std::function<void(Machine&)>& screen_fn, MenuConsole console) {
  return Run([&](Machine& m) {
    m.console.TextBackground(7);
    m.console.TextColor(3);
    if (console == MenuConsole::kCleared) m.console.ClrScr();
    screen_fn(m);
  });
}

void ScreenTest::MarkBeforeKey(int keys_read, int column, int row,
                               const std::string& text) {
  std::function<void(int)> earlier = terminal_.before_key;
  terminal_.before_key = [this, earlier, keys_read, column, row,
                          text](int read) {
    if (earlier) earlier(read);
    if (read != keys_read) return;
    Console& console = machine_->console;
    const int cursor_column = console.screen().cursor_column();
    const int cursor_row = console.screen().cursor_row();
    console.GotoXY(column, row);
    console.Write(text);
    console.GotoXY(cursor_column, cursor_row);
  };
}

std::string ScreenTest::Row(int row) const { return RowText(screen(), row); }

std::string ScreenTest::Text(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= ScreenModel::kColumns; ++c) {
    AppendUtf8(Cp437ToUnicode(screen().At(c, row).ch), out);
  }
  return out;
}

std::string ScreenTest::Foregrounds(int row) const {
  std::string out;
  for (int c = 1; c <= ScreenModel::kColumns; ++c) {
    out += kHexDigits[screen().At(c, row).foreground];
  }
  return out;
}

std::string ScreenTest::Backgrounds(int row) const {
  std::string out;
  for (int c = 1; c <= ScreenModel::kColumns; ++c) {
    out += kHexDigits[screen().At(c, row).background];
  }
  return out;
}

::testing::AssertionResult ScreenTest::RowIs(int row,
                                             std::string_view expected) const {
  std::string want = Cp437ToUtf8(Utf8ToCp437(expected));
  std::string bytes = Utf8ToCp437(expected);
  if (bytes.size() > ScreenModel::kColumns) {
    return ::testing::AssertionFailure()
           << "expected row " << row << " is longer than 80 columns";
  }
  bytes.append(ScreenModel::kColumns - bytes.size(), ' ');
  want = Cp437ToUtf8(bytes);
  const std::string got = Row(row);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << row << "\n  expected |" << want << "|\n  actual   |"
         << got << "|\n"
         << DumpGrid(screen());
}

::testing::AssertionResult ScreenTest::ColoursAre(int row, int first, int last,
                                                  int foreground,
                                                  int background) const {
  for (int c = first; c <= last; ++c) {
    const Cell& cell = screen().At(c, row);
    if (cell.foreground != foreground || cell.background != background) {
      return ::testing::AssertionFailure()
             << "row " << row << " column " << c << " has colours "
             << int(cell.foreground) << " on " << int(cell.background)
             << ", expected " << foreground << " on " << background << "\n"
             << DumpGrid(screen());
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScreenTest::CursorAt(int column, int row) const {
  if (screen().cursor_column() == column && screen().cursor_row() == row) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "cursor at column " << screen().cursor_column() << ", row "
         << screen().cursor_row() << ", expected column " << column << ", row "
         << row << "\n"
         << DumpGrid(screen());
}

}  // namespace talno::testing
