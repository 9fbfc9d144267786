// A file of each exchange format read by its own reader and cut into parts
// read by forked readers (the part and piece sizes chosen by the input's
// first two bytes) gives the same bank lines, refusals and counts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/aiken_format.h"
#include "exchange/csv_format.h"
#include "exchange/gift_format.h"
#include "fuzz_support.h"
#include "support/parts_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace talno;
  if (size < 2) return 0;
  const size_t part = 1 + data[0] % 64;
  const size_t piece = 1 + data[1] % 32;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2,
                              size - 2);
  for (const ReaderMaker make :
       {MakeGiftReader, MakeAikenReader, MakeCsvReader}) {
    fuzz::Expect(testing::ReadInParts(make, text, part, 0, piece) ==
                     testing::ReadByOwnReader(make, text),
                 "a file read in parts read otherwise than by its reader");
  }
  return 0;
}
