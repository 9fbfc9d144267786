// Draws a printout as PDF pages with cairo: the lines in DejaVu Sans Mono
// (found through fontconfig, drawn by FreeType, embedded as a subset with
// its map back to the characters, so the text can be searched and copied),
// 80 columns on A4 or Letter, the page breaks the layout found, and
// "page N of M" centred at the foot of each page. The pages are written
// out one after the other as they are drawn; the printout is read back
// from its spool once.
#ifndef TALNO_PLATFORM_PRINTER_PDF_RENDERER_H_
#define TALNO_PLATFORM_PRINTER_PDF_RENDERER_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer/page_layout.h"
#include "platform/printer/printout.h"

namespace talno {

// The one face the pages are drawn in.
class PdfFont {
 public:
  // Null, with `why` set, when fontconfig has no DejaVu Sans Mono.
  static std::unique_ptr<PdfFont> Load(std::string& why);
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // The file the face is read from.
  const std::string& file() const { return file_; }
  // Whether the face has a glyph for the character.
  bool HasGlyph(char32_t ch) const;

  void* face() const { return face_; }  // a cairo_font_face_t

 private:
  PdfFont(void* face, void* pattern, std::string file)
      : face_(face), pattern_(pattern), file_(std::move(file)) {}
  void* face_;     // cairo_font_face_t
  void* pattern_;  // FcPattern, kept alive with the face
  std::string file_;
};

// Takes the PDF's bytes as they are made; false stops the rendering.
using PdfSink = std::function<bool(std::string_view bytes)>;

// The pages of `printout` (finished, laid out for `paper`) as one PDF
// with `title` in its properties. Empty, or why it failed (a sink that
// refused, a spool that could not be read, a cairo failure).
std::string RenderPdf(const Printout& printout, const Paper& paper,
                      const PdfFont& font, const std::string& title,
                      const PdfSink& sink);

// The text of a code page 437 row as drawn: its characters in UTF-8, a
// control code (which the papers never print) as a blank.
std::string RowText(std::string_view cp437);

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PDF_RENDERER_H_
