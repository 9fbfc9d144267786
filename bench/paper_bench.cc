// The listing of a 32767-question true/false bank put on pages and drawn
// as a PDF (spooled, laid out, rendered with cairo into a file), against
// writing the same printed text to a file as LPT1 gets it.
// BM_ListingToPdf/N and BM_ListingToTextFile/N report the time of one
// printout of N questions; "peak_rss_mb" is the process's peak resident
// memory during that printout (VmHWM, reset before it), "pages" the page
// count and "bytes" the size of what was written. Flat memory shows as the
// same peak for N = 1024 and N = 32767.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/printer/pdf_renderer.h"
#include "platform/printer/plain_write.h"
#include "platform/printer/printout.h"
#include "support/temp_folder.h"

namespace {

using talno::A4Paper;
using talno::GeometryFor;
using talno::Printout;

// The printed listing of `questions` questions, as the listing prints it:
// the heading, the rule, then each entry and a line of two blanks. Every
// seventh runs past 80 columns.
std::string ListingText(int questions) {
  std::string text = "   TALNO -- Questions listing \r\n" +
                     std::string(32, '-') + "\r\n  \r\n";
  for (int code = 1; code <= questions; ++code) {
    text += std::to_string(code) + ", Statement number " +
            std::to_string(code) + " about caf\x82s and \xE0 + \xE3";
    if (code % 7 == 0) {
      text += " that goes on for long enough to be wrapped on the page";
    }
    text += std::string("   Ans:") + (code % 2 != 0 ? "T" : "F") + "\r\n  \r\n";
  }
  return text;
}

// Starts a new peak of the resident memory.
void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double PeakMemoryMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// The listing printed entry by entry, as the printer gets it.
void Print(Printout& printout, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n  \r\n", at);
    const size_t next = end == std::string::npos ? text.size() : end + 6;
    if (printout.Append(std::string_view(text).substr(at, next - at)) != 0) {
      std::abort();
    }
    printout.EndBlock();
    at = next;
  }
}

void BM_ListingToPdf(benchmark::State& state) {
  const std::string text = ListingText(static_cast<int>(state.range(0)));
  talno::testing::TempFolder folder;
  std::string why;
  const std::unique_ptr<talno::PdfFont> font = talno::PdfFont::Load(why);
  if (font == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  double peak = 0;
  double pages = 0;
  double bytes = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    int error = 0;
    Printout printout(GeometryFor(A4Paper()).rows, error);
    Print(printout, text);
    printout.Finish();
    const int fd = ::open("listing.pdf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bytes = 0;
    const std::string failure = talno::RenderPdf(
        printout, A4Paper(), *font, "TALNO listing, true/false",
        [&](std::string_view data) {
          bytes += static_cast<double>(data.size());
          return talno::WritePlain(fd, data) == 0;
        });
    ::close(fd);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    pages = printout.layout().page_count();
    peak = PeakMemoryMegabytes();
  }
  state.counters["peak_rss_mb"] = peak;
  state.counters["pages"] = pages;
  state.counters["bytes"] = bytes;
}
BENCHMARK(BM_ListingToPdf)
    ->Arg(1024)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ListingToTextFile(benchmark::State& state) {
  const std::string text = ListingText(static_cast<int>(state.range(0)));
  talno::testing::TempFolder folder;
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    // Line by line, each handed to the system at once, as LPT1 is written.
    const int fd = ::open("LPT1", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t at = 0;
    while (at < text.size()) {
      const size_t next = text.find("\r\n", at) + 2;
      if (talno::WritePlain(fd, std::string_view(text).substr(at, next - at)) !=
          0) {
        std::abort();
      }
      at = next;
    }
    ::close(fd);
    peak = PeakMemoryMegabytes();
  }
  state.counters["peak_rss_mb"] = peak;
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ListingToTextFile)
    ->Arg(1024)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
