// What the fuzz targets share: a work folder of their own as the current
// folder, files written into it, and the check of a property, which ends the
// run as a crash that libFuzzer records (with the input that made it).
#ifndef TALNO_FUZZ_FUZZ_SUPPORT_H_
#define TALNO_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talno::fuzz {

// Makes a fresh temporary folder the current folder, once per process.
void EnterWorkFolder();

// Writes `bytes` as the file `name` of the current folder, replacing it.
void WriteFile(const std::string& name, std::string_view bytes);

// Removes the file `name` of the current folder if it is there.
void RemoveFile(const std::string& name);

// Ends the run with `what` on standard error when `holds` is false.
void Expect(bool holds, const char* what);

// Piece number `index` (from 0) of the input cut at each `separator`; empty
// past the last piece.
std::string_view Piece(std::string_view input, std::string_view separator,
                       size_t index);

}  // namespace talno::fuzz

#endif  // TALNO_FUZZ_FUZZ_SUPPORT_H_
