// The formats by name and by file ending, and the kinds a command names.
#include "exchange/format_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talno::testing {
namespace {

// The lookup goes by the ending of the file name and matches case exactly. In dir.csv/bank the dot
// belongs to the folder, so no format is found; notes.txt shows gift answering to a second ending.
TEST(FormatTableTest, AFormatIsFoundByItsNameOrByTheEndingOfAFile) {
  const struct {
    const char* path;
    const char* format;  // null: none
  } cases[] = {
      {"bank.gift", "gift"},
      {"notes.txt", "gift"},
      {"bank.aiken", "aiken"},
      {"sheet.csv", "csv"},
      {"dir.csv/bank", nullptr},
      {".csv", nullptr},  // the ending alone names no file
      {"BANK.CSV", nullptr},
      {"bank", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ExchangeFormat* format = FormatOfFile(c.path);
    if (c.format == nullptr) {
      EXPECT_EQ(format, nullptr);
      continue;
    }
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->name, c.format);
    // Addresses are compared here, not contents: both lookups must lead to the same format object,
    // so a copy handed out by either would fail.
    EXPECT_EQ(FormatNamed(c.format), format);
  }
  EXPECT_EQ(FormatNamed("GIFT"), nullptr);
  EXPECT_EQ(FormatNamed("xml"), nullptr);
}

TEST(FormatTableTest, KindsNamed) {
  const std::optional<ExchangeKinds> tf = KindsNamed("tf");
  const std::optional<ExchangeKinds> mc = KindsNamed("mc");
  const std::optional<ExchangeKinds> both = KindsNamed("both");
  // The lines below read through the optionals, which is undefined for an empty one, so the test
  // stops here if a name is unknown.
  ASSERT_TRUE(tf && mc && both);
  EXPECT_TRUE(tf->true_false && !tf->multiple_choice);
  EXPECT_TRUE(!mc->true_false && mc->multiple_choice);
  EXPECT_TRUE(both->true_false && both->multiple_choice);
  EXPECT_FALSE(KindsNamed("TF"));
  EXPECT_FALSE(KindsNamed(""));
}

}  // namespace
}  // namespace talno::testing
