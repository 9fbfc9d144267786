// Placeholder until this part is built.
#include "platform/text_file.h"

namespace talno {
// Hands the machine's file host and I/O status to the constructor below, so both ways of making
// the object share one initialisation.
TextFile::TextFile(Machine& m, std::string name) : TextFile(m.files, m.io, std::move(name)) {}
TextFile::TextFile(FileHost& host, IoStatus& io, std::string name) : host_(host), io_(io), name_(std::move(name)) {}
TextFile::~TextFile() {}
void TextFile::Create() {}
void TextFile::Append() {}
void TextFile::Reset() {}
void TextFile::Write(std::string_view) {}
void TextFile::WriteLn(std::string_view) {}
void TextFile::Flush() {}
void TextFile::Sync() {}
void TextFile::Close() {}
uint8_t TextFile::ReadChar() { return 26; }
int16_t TextFile::ReadInt() { return 0; }
std::string TextFile::ReadRestOfLine() { return {}; }
void TextFile::SkipLine() {}
// True from the start, so a loop that tests for the end before it reads never enters its body.
bool TextFile::Eof() { return true; }
bool TextFile::TryAppend() { return false; }
bool TextFile::TryReset() { return false; }
}  // namespace talno
