#include "exchange/export_out.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/files/whole_file.h"

namespace talno {
namespace {

// The UTF-8 form of each code page 437 byte: at most 3 bytes.
struct Utf8Form {
  uint8_t length;
  char bytes[3];
};

const std::array<Utf8Form, 256>& Utf8Forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> made{};
    for (int byte = 0; byte < 256; ++byte) {
      std::string utf8;
      // The bytes below 128 are ASCII here: exports write texts, and a
      // control code never reaches a writer (WhyNotWritable).
      AppendUtf8(byte < 128 ? static_cast<char32_t>(byte)
                            : Cp437ToUnicode(static_cast<uint8_t>(byte)),
                 utf8);
      made[byte].length = static_cast<uint8_t>(utf8.size());
      for (size_t i = 0; i < utf8.size() && i < 3; ++i) {
        made[byte].bytes[i] = utf8[i];
      }
    }
    return made;
  }();
  return forms;
}

constexpr EscapeTable kNothingEscaped("");

}  // namespace

ExportOut::ExportOut(int fd) : fd_(fd) { buffer_.reserve(kSize); }

ExportOut::ExportOut(std::string* text) : text_(text) {
  buffer_.reserve(kSize);
}

void ExportOut::Put(std::string_view ascii) {
  if (buffer_.size() + ascii.size() > kSize) Spill();
  buffer_.append(ascii);
}

void ExportOut::PutNumber(long long number) { Put(std::to_string(number)); }

void ExportOut::PutCp437(std::string_view cp437, const EscapeTable& escaped) {
  const std::array<Utf8Form, 256>& forms = Utf8Forms();
  // Each byte becomes at most four: a backslash and three.
  if (buffer_.size() + 4 * cp437.size() > kSize) Spill();
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (buffer_.size() + 4 > kSize) Spill();
    if (byte < 128) {
      if (escaped[byte]) buffer_.push_back(escaped.escape());
      buffer_.push_back(c);
    } else {
      buffer_.append(forms[byte].bytes, forms[byte].length);
    }
  }
}

void ExportOut::PutCp437(std::string_view cp437) {
  PutCp437(cp437, kNothingEscaped);
}

void ExportOut::Spill() {
  if (text_ != nullptr) {
    text_->append(buffer_);
  } else if (error_ == 0) {
    error_ = WriteWhole(fd_, buffer_);
  }
  buffer_.clear();
}

int ExportOut::Flush() {
  Spill();
  return error_;
}

std::string WrittenText(const std::vector<ExchangeQuestion>& questions,
                        HeaderWriter header, QuestionWriter question) {
  std::string text;
  ExportOut out(&text);
  if (header != nullptr) header(out);
  for (size_t i = 0; i < questions.size(); ++i) {
    question(questions[i], i == 0, out);
  }
  out.Flush();
  return text;
}

}  // namespace talno
