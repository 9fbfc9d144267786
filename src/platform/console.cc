// Placeholder until this part is built.
#include "platform/console.h"

namespace talno {
Console::Console(Terminal& terminal, IoStatus& io) : terminal_(terminal), io_(io) {}
void Console::ClrScr() { screen_.Clear(); }
// The column comes first: GotoXY(30, 6) means column 30 of row 6.
void Console::GotoXY(int column, int row) { screen_.MoveCursor(column, row); }
void Console::TextColor(int colour) { screen_.SetForeground(colour); }
void Console::TextBackground(int colour) { screen_.SetBackground(colour); }
// The status check comes before the text is put on the screen, and the terminal is told only once
// the screen holds it.
void Console::Write(std::string_view text) { Check(io_); screen_.Write(text); terminal_.Changed(screen_); }
void Console::WriteLn(std::string_view text) { Write(text); screen_.LineEnd(); }
uint8_t Console::ReadKey() { return terminal_.ReadKey(screen_); }
std::string Console::ReadLine(size_t) { return {}; }
void Console::SkipLine() {}
std::string Console::ReadLn(size_t max_length) { std::string s = ReadLine(max_length); SkipLine(); return s; }
int16_t Console::ReadInt() { return 0; }
// Changing the size also discards typed input not yet read, which PrintFastTest relies on after
// the count. The position returns to 0 with it, as an old one would point past the emptied text.
void Console::SetLineBuffer(size_t capacity) { capacity_ = capacity; pending_.clear(); position_ = 0; }
void Console::Pause(int milliseconds) { terminal_.Pause(milliseconds, screen_); }
void Console::CollectLine() {}
}  // namespace talno
