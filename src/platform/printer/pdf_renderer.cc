/*
 * Turns a finished printout into a PDF, passing the bytes to a sink as cairo makes them. RenderPdf
 * reads the lines back in order, and PageDrawer wraps each again and ends a page wherever the
 * layout recorded a page start, so no break is decided here. The layout must therefore be complete
 * before drawing begins. PdfFont finds the one accepted font through fontconfig and owns both the
 * cairo face and the pattern it came from.
 */
#include "platform/printer/pdf_renderer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <vector>

#include "platform/cp437.h"

namespace talno {
namespace {

constexpr char kFamily[] = "DejaVu Sans Mono";

cairo_font_face_t* Face(const PdfFont& font) {
  return static_cast<cairo_font_face_t*>(font.face());
}

// Where cairo's bytes go, and whether the sink refused them.
struct SinkCall {
  const PdfSink* sink;
  bool refused = false;
};

// Once the sink has refused a piece it is not called again, and the flag lets RenderPdf tell a
// refusal from cairo's own errors.
cairo_status_t WriteToSink(void* closure, const unsigned char* data,
                           unsigned int length) {
  auto* call = static_cast<SinkCall*>(closure);
  if (call->refused || !(*call->sink)(std::string_view(
                           reinterpret_cast<const char*>(data), length))) {
    call->refused = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Control bytes count as blank because RowText draws them as spaces. The cast matters: where char
// is signed, bytes from 128 up would be negative and pass for control bytes. Empty text is blank.
bool IsBlank(std::string_view cp437) {
  for (const char c : cp437) {
    if (c != ' ' && static_cast<unsigned char>(c) >= 32) return false;
  }
  return true;
}

// Draws the pages one by one as the lines are read back.
class PageDrawer {
 public:
  PageDrawer(cairo_t* cr, const Printout& printout, const PageGeometry& page)
      : cr_(cr),
        page_(page),
        later_(printout.layout().later_pages()),
        count_(printout.layout().page_count()) {}

  void Line(uint64_t offset, std::string_view line) {
    const std::vector<PaperRow> rows = WrapLine(line);
    for (size_t i = 0; i < rows.size(); ++i) {
      // A start of {offset, 2} means that this line's third row tops the next page. The test comes
      // before the blank row is skipped below: a page may start at a blank line, and missing that
      // start would leave next_ stuck and lose all later breaks.
      if (next_ < later_.size() &&
          later_[next_] == PageStart{offset, static_cast<int>(i)}) {
        EndPage();
        ++next_;
      }
      const PaperRow& part = rows[i];
      const std::string_view text = line.substr(part.begin, part.length);
      // The margin is the space above a page's first line: a blank line
      // there (the line before a question) is left out.
      if (row_ == 0 && IsBlank(text)) continue;
      // Below the last row stand only the blank lines that end a block.
      if (row_ < page_.rows) Text(text, part.column, row_);
      ++row_;
    }
  }

  void EndPage() {
    const std::string foot =
        "page " + std::to_string(number_) + " of " + std::to_string(count_);
    // Centred by character count: "page 2 of 7" has 11 characters, so it starts (80 - 11) / 2 =
    // 34.5 columns from the left edge.
    cairo_move_to(cr_,
                  (kPaperColumns - static_cast<double>(foot.size())) / 2 *
                          page_.column_width +
                      page_.left,
                  page_.foot_base);
    cairo_show_text(cr_, foot.c_str());
    cairo_show_page(cr_);
    ++number_;
    row_ = 0;
  }

 private:
  void Text(std::string_view cp437, int column, int row) {
    if (IsBlank(cp437)) return;
    size_t first = 0;
    // Needs no bounds check, since the return above leaves at least one visible character. Each
    // skipped blank moves the start one column right: two blanks in a row placed at column 4 start
    // the text at column 6.
    while (cp437[first] == ' ' ||
           static_cast<unsigned char>(cp437[first]) < 32) {
      ++first;
    }
    const std::string text = RowText(cp437.substr(first));
    cairo_move_to(
        cr_,
        page_.left + (column + static_cast<double>(first)) * page_.column_width,
        page_.first_base + row * page_.row_height);
    cairo_show_text(cr_, text.c_str());
  }

  cairo_t* cr_;
  const PageGeometry& page_;
  const std::vector<PageStart>& later_;
  int count_;
  size_t next_ = 0;
  int number_ = 1;
  int row_ = 0;
};

}  // namespace

std::unique_ptr<PdfFont> PdfFont::Load(std::string& why) {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
  if (wanted == nullptr) {
    why = "fontconfig could not be asked for a font";
    return nullptr;
  }
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  // Fontconfig answers with the nearest font it has when the wanted one is missing, so the family
  // name is compared below.
  FcPattern* found = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  FcChar8* family = nullptr;
  FcChar8* file = nullptr;
  if (found == nullptr ||
      FcPatternGetString(found, FC_FAMILY, 0, &family) != FcResultMatch ||
      std::strcmp(reinterpret_cast<const char*>(family), kFamily) != 0 ||
      FcPatternGetString(found, FC_FILE, 0, &file) != FcResultMatch) {
    if (found != nullptr) FcPatternDestroy(found);
    why = std::string("the font ") + kFamily +
          " is not installed (Debian package fonts-dejavu-core)";
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(found);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    // The message is built before the pattern is destroyed, because file points into it.
    why = std::string("cairo cannot use ") +
          reinterpret_cast<const char*>(file) + ": " +
          cairo_status_to_string(cairo_font_face_status(face));
    cairo_font_face_destroy(face);
    FcPatternDestroy(found);
    return nullptr;
  }
  return std::unique_ptr<PdfFont>(
      new PdfFont(face, found, reinterpret_cast<const char*>(file)));
}

PdfFont::~PdfFont() {
  cairo_font_face_destroy(static_cast<cairo_font_face_t*>(face_));
  FcPatternDestroy(static_cast<FcPattern*>(pattern_));
}

bool PdfFont::HasGlyph(char32_t ch) const {
  // The set belongs to the pattern and is not freed here.
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(static_cast<FcPattern*>(pattern_), FC_CHARSET, 0,
                          &set) != FcResultMatch) {
    return false;
  }
  return FcCharSetHasChar(set, ch) != 0;
}

// One character comes out for each byte, which keeps the columns aligned, though a character may
// take up to three bytes of UTF-8.
std::string RowText(std::string_view cp437) {
  std::string text;
  text.reserve(cp437.size() * 2);
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    AppendUtf8(byte < 32 ? U' ' : Cp437ToUnicode(byte), text);
  }
  return text;
}

std::string RenderPdf(const Printout& printout, const Paper& paper,
                      const PdfFont& font, const std::string& title,
                      const PdfSink& sink) {
  SinkCall call{&sink};
  // Cairo returns an error object rather than null, and later calls on it do nothing, so the
  // status is checked once, at the end.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      WriteToSink, &call, paper.width, paper.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                 title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "TALNO");
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, Face(font));
  const PageGeometry page = GeometryFor(paper);
  cairo_set_font_size(cr, page.font_size);
  // Exact advances: every character takes one column of the page.
  cairo_font_options_t* options = cairo_font_options_create();
  // With metrics hinted, the advance of about 6.02 points could be rounded to 6, and a full row of
  // 80 columns would end some 1.6 points short.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr, 0, 0, 0);

  PageDrawer drawer(cr, printout, page);
  const int read_error =
      printout.ForEachLine([&](uint64_t offset, std::string_view line) {
        if (!call.refused) drawer.Line(offset, line);
      });
  // The last page has no later page start to end it.
  drawer.EndPage();
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through the sink, so call must still exist here, and the
  // refusal and the status are judged only afterwards.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (read_error != 0) {
    return std::string("the printout could not be read back: ") +
           std::strerror(read_error);
  }
  // Comes before the status, which a refusal also sets to a write error.
  if (call.refused) return "its pages could not be sent";
  if (status != CAIRO_STATUS_SUCCESS) {
    return std::string("cairo could not make its pages: ") +
           cairo_status_to_string(status);
  }
  return {};
}

}  // namespace talno
