/*
 * Finds an exchange format by its exact name or by a path's ending in one fixed table, and turns a
 * kind word into flags; an unknown word or ending gives null or nothing.
 */
#include "exchange/format_table.h"

#include "exchange/aiken_format.h"
#include "exchange/csv_format.h"
#include "exchange/gift_format.h"

namespace talno {
namespace {

const std::vector<ExchangeFormat>& Formats() {
  // Built on the first call and kept until the program ends, so the pointers that the lookups
  // return into it stay valid.
  static const std::vector<ExchangeFormat> formats = {
      {"gift",
       nullptr,
       WriteGiftQuestion,
       MakeGiftReader,
       true,
       {".gift", ".txt"},
       WhyGiftCannotHold},
      {"aiken",
       nullptr,
       WriteAikenQuestion,
       MakeAikenReader,
       false,
       {".aiken"},
       WhyAikenCannotHold},
      {"csv",
       WriteCsvHeader,
       WriteCsvQuestion,
       MakeCsvReader,
       true,
       {".csv"},
       nullptr},
  };
  return formats;
}

}  // namespace

const ExchangeFormat* FormatNamed(std::string_view name) {
  for (const ExchangeFormat& format : Formats()) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

const ExchangeFormat* FormatOfFile(std::string_view path) {
  for (const ExchangeFormat& format : Formats()) {
    for (const std::string_view extension : format.extensions) {
      // Something must stand before the ending, and case counts: "a.csv" matches, ".csv" and
      // "a.CSV" do not.
      if (path.size() > extension.size() && path.ends_with(extension)) {
        return &format;
      }
    }
  }
  return nullptr;
}

std::optional<ExchangeKinds> KindsNamed(std::string_view name) {
  if (name == "tf") return ExchangeKinds{true, false};
  if (name == "mc") return ExchangeKinds{false, true};
  if (name == "both") return ExchangeKinds{true, true};
  return std::nullopt;
}

}  // namespace talno
