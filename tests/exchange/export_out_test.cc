// The export buffer against a byte-by-byte reading of its rules: every text
// length around the sixteen-byte steps, with an escaped, a high or a plain
// byte at every place, comes out as the plain conversion writes it; and
// what is written through a descriptor is what is gathered in a string,
// however the buffer fills.
#include "exchange/export_out.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

constexpr EscapeTable kGiftLike("~=#{}:\\");
constexpr EscapeTable kQuotes("\"", '"');
constexpr EscapeTable kNone("");

// The conversion one byte at a time: the escape before an escaped byte,
// ASCII as it is, a byte from 128 up as its character in UTF-8.
std::string Converted(std::string_view cp437, const EscapeTable& escaped) {
  std::string out;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128) {
      if (escaped[byte]) out += escaped.escape();
      out += c;
    } else {
      AppendUtf8(Cp437ToUnicode(byte), out);
    }
  }
  return out;
}

std::string Put(std::string_view cp437, const EscapeTable& escaped) {
  std::string text;
  ExportOut out(&text);
  out.PutCp437(cp437, escaped);
  out.Flush();
  return text;
}

TEST(ExportOutTest, EveryLengthAndPlaceConvertsAsByteByByte) {
  struct Case {
    const char* name;
    const EscapeTable& escaped;
    char odd;  // the byte put at each place in turn
  };
  const Case cases[] = {
      {"backslash escaped", kGiftLike, '\\'},
      {"brace escaped", kGiftLike, '}'},
      {"tilde escaped", kGiftLike, '~'},
      {"bar between escaped ones", kGiftLike, '|'},
      {"delete", kGiftLike, '\x7f'},
      {"tab", kQuotes, '\t'},
      {"quote doubled", kQuotes, '"'},
      {"quote not escaped", kGiftLike, '"'},
      {"accented letter", kGiftLike, '\x82'},
      {"box drawing", kNone, '\xc9'},
      {"last byte", kQuotes, '\xff'},
  };
  for (const Case& c : cases) {
    for (size_t length = 0; length <= 49; ++length) {
      const std::string plain(length, 'a');
      ASSERT_EQ(Put(plain, c.escaped), plain) << length;
      for (size_t at = 0; at < length; ++at) {
        std::string text = plain;
        for (size_t k = 0; k < length; ++k) text[k] = "Ab c9,"[k % 6];
        text[at] = c.odd;
        ASSERT_EQ(Put(text, c.escaped), Converted(text, c.escaped))
            << c.name << ": length " << length << ", at " << at;
      }
    }
  }
}

TEST(ExportOutTest, EveryByteFromBlankUpConverts) {
  std::string all;
  for (int byte = 32; byte < 256; ++byte) {
    if (byte != 127) all += static_cast<char>(byte);
  }
  for (const EscapeTable* escaped : {&kGiftLike, &kQuotes, &kNone}) {
    for (size_t from = 0; from < 20; ++from) {
      const std::string text = all.substr(from);
      EXPECT_EQ(Put(text, *escaped), Converted(text, *escaped)) << from;
    }
  }
}

TEST(ExportOutTest, NumbersWrittenAsToStringWritesThem) {
  const long long numbers[] = {
      0,       7,  9,   10,   99,     100,       101,           32767,
      1000000, -1, -10, -100, -99999, LLONG_MAX, LLONG_MIN + 1, LLONG_MIN};
  for (const long long number : numbers) {
    std::string text;
    ExportOut out(&text);
    out.PutNumber(number);
    out.Put('|');
    out.Flush();
    EXPECT_EQ(text, std::to_string(number) + "|");
  }
}

// Texts, numbers and characters past many fills of the buffer, some as long
// as a quarter of it and more: the file gets what the string gets, in
// order, and nothing twice.
TEST(ExportOutTest, WrittenThroughADescriptorAsGatheredInAString) {
  const auto write = [](ExportOut& out) {
    for (int i = 0; i < 20000; ++i) {
      out.Put("::Q ");
      out.PutNumber(i * 7919LL - 50000);
      out.Put(' ');
      out.PutCp437("Caf\x82 {" + std::to_string(i) + "} ~", kGiftLike);
      if (i % 997 == 0) {
        out.PutCp437(std::string(20000 + i, '\xe1'), kGiftLike);
        out.Put(std::string(70000, 'p'));
      }
      out.Put("\n");
    }
  };
  std::string gathered;
  ExportOut in_string(&gathered);
  write(in_string);
  ASSERT_EQ(in_string.Flush(), 0);

  TempFolder folder;
  const std::string path = folder.path() + "/out";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ExportOut to_file(fd);
  write(to_file);
  EXPECT_EQ(to_file.Flush(), 0);
  EXPECT_EQ(::close(fd), 0);
  EXPECT_EQ(folder.Read("out"), gathered);
  EXPECT_GT(gathered.size(), size_t{20} * 64 * 1024);
}

}  // namespace
}  // namespace talno::testing
