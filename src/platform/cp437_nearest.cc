// The nearest code page 437 form of characters that code page 437 lacks, so
// that text from a modern keyboard or a word processor keeps its meaning: one
// table, used by typing and by import.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace talno {
namespace {

// Each form (characters code page 437 has) and the characters that
// become it. The letters are those of Unicode's Latin blocks whose
// decomposition is a letter code page 437 has with one of its marks (kept)
// or without them, and the letters with a stroke or a hook by their shape.
// Spaces of other widths become a blank; the soft hyphen and the zero-width
// characters nothing. (The no-break space is byte 255 of code page 437.)
constexpr struct {
  const char32_t* form;
  const char32_t* characters;
} kForms[] = {
    {U"", U"\u00AD\u200B\u2060\uFEFF"},
    {U" ",
     U"\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u202F\u205F"},
    {U"\"", U"“”„‟″"},
    {U"'", U"´ʼ‘’‚‛′"},
    {U"'n", U"ŉ"},
    {U"(c)", U"©"},
    {U"(r)", U"®"},
    {U"(tm)", U"™"},
    {U"-", U"‐‑‒–—―⁃−"},
    {U"->", U"→"},
    {U"...", U"…"},
    {U"/", U"⁄"},
    {U"1", U"¹"},
    {U"3", U"³"},
    {U"3/4", U"¾"},
    {U"<", U"‹"},
    {U"<-", U"←"},
    {U">", U"›"},
    {U"A", U"ÀÁÂÃĀĂĄǍǠȀȂȦȺḀẠẢẤẦẨẪẬẮẰẲẴẶ"},
    {U"B", U"ƁɃḂḄḆ"},
    {U"C", U"ĆĈĊČƇȻ"},
    {U"D", U"ÐĎĐƉƊƋḊḌḎḐḒ"},
    {U"DZ", U"ǄǱ"},
    {U"Dz", U"ǅǲ"},
    {U"E", U"ÈÊËĒĔĖĘĚȄȆȨɆḔḘḚḜẸẺẼỀỂỄỆ"},
    {U"F", U"ƑḞ"},
    {U"G", U"ĜĞĠĢƓǤǦǴḠ"},
    {U"H", U"ĤĦȞḢḤḦḨḪ"},
    {U"I", U"ÌÍÎÏĨĪĬĮİƗǏȈȊḬḮỈỊ"},
    {U"IJ", U"Ĳ"},
    {U"J", U"ĴɈ"},
    {U"K", U"ĶƘǨḰḲḴ"},
    {U"L", U"ĹĻĽĿŁȽḶḸḺḼ"},
    {U"LJ", U"Ǉ"},
    {U"Lj", U"ǈ"},
    {U"M", U"ḾṀṂ"},
    {U"N", U"ŃŅŇŊƝǸṄṆṈṊ"},
    {U"NJ", U"Ǌ"},
    {U"Nj", U"ǋ"},
    {U"O", U"ÒÓÔÕØŌŎŐƠǑǪǬǾȌȎȬȮȰṌṐṒỌỎỐỒỔỖỘỚỜỞỠỢ"},
    {U"OE", U"Œ"},
    {U"P", U"ƤṔṖ"},
    {U"R", U"ŔŖŘȐȒɌṘṚṜṞ"},
    {U"S", U"ŚŜŞŠȘṠṢṤṦṨ"},
    {U"SS", U"ẞ"},
    {U"T", U"ŢŤŦƬƮȚȾṪṬṮṰ"},
    {U"Th", U"Þ"},
    {U"U", U"ÙÚÛŨŪŬŮŰŲƯǓȔȖɄṲṴṶṸỤỦỨỪỬỮỰ"},
    {U"V", U"ƲṼṾ"},
    {U"W", U"ŴẀẂẄẆẈ"},
    {U"X", U"ẊẌ"},
    {U"Y", U"ÝŶŸƳȲɎẎỲỴỶỸ"},
    {U"Z", U"ŹŻŽƵẐẒẔ"},
    {U"a", U"ãāăąǎǡȁȃȧḁạảẳẵặ"},
    {U"b", U"ƀḃḅḇ"},
    {U"c", U"ćĉċčƈȼ"},
    {U"d", U"ďđƌȡḋḍḏḑḓ"},
    {U"dz", U"ǆǳ"},
    {U"e", U"ēĕėęěȅȇȩɇḙḛḝẹẻẽ"},
    {U"f", U"ḟ"},
    {U"g", U"ĝğġģǥǧǵḡ"},
    {U"h", U"ĥħȟḣḥḧḩḫẖ"},
    {U"i", U"ĩīĭįıǐȉȋḭỉị"},
    {U"ij", U"ĳ"},
    {U"j", U"ĵǰȷɉ"},
    {U"k", U"ķĸƙǩḱḳḵ"},
    {U"l", U"ĺļľŀłƚȴḷḹḻḽ"},
    {U"lj", U"ǉ"},
    {U"m", U"ḿṁṃ"},
    {U"n", U"ńņňŋƞǹȵṅṇṉṋ"},
    {U"nj", U"ǌ"},
    {U"o", U"õøōŏőơǒǫǭǿȍȏȭȯȱọỏởỡợ"},
    {U"oe", U"œ"},
    {U"p", U"ƥṕṗ"},
    {U"r", U"ŕŗřȑȓɍṙṛṝṟ"},
    {U"s", U"śŝşšſșṡṣṥṧṩẛ"},
    {U"t", U"ţťŧƫƭțȶṫṭṯṱẗ"},
    {U"th", U"þ"},
    {U"u", U"ũūŭůűųưǔȕȗṳṵṷụủửữự"},
    {U"v", U"ṽṿ"},
    {U"w", U"ŵẁẃẅẇẉẘ"},
    {U"x", U"×ẋẍ"},
    {U"y", U"ýŷƴȳɏẏẙỳỵỷỹ"},
    {U"z", U"źżžƶẑẓẕ"},
    {U"|", U"¦"},
    {U"Ä", U"Ǟ"},
    {U"Å", U"Ǻ"},
    {U"Æ", U"ǢǼ"},
    {U"Ç", U"Ḉ"},
    {U"É", U"ḖẾ"},
    {U"Ö", U"ȪṎ"},
    {U"Ü", U"ǕǗǙǛṺ"},
    {U"à", U"ằ"},
    {U"á", U"ắ"},
    {U"â", U"ấầẩẫậ"},
    {U"ä", U"ǟ"},
    {U"å", U"ǻ"},
    {U"æ", U"ǣǽ"},
    {U"ç", U"ḉ"},
    {U"è", U"ḕ"},
    {U"é", U"ḗ"},
    {U"ê", U"ếềểễệ"},
    {U"ï", U"ḯ"},
    {U"ò", U"ṑờ"},
    {U"ó", U"ṍṓớ"},
    {U"ô", U"ốồổỗộ"},
    {U"ö", U"ȫṏ"},
    {U"ù", U"ừ"},
    {U"ú", U"ṹứ"},
    {U"ü", U"ǖǘǚǜṻ"},
};

using FormTable = std::vector<std::pair<char32_t, std::string>>;

// Sorted by character, for a binary search; built on first use.
const FormTable& Forms() {
  static const FormTable* const table = [] {
    auto* forms = new FormTable();
    for (const auto& entry : kForms) {
      std::string bytes;
      for (const char32_t* ch = entry.form; *ch != 0; ++ch) {
        bytes += static_cast<char>(UnicodeToCp437(*ch));
      }
      for (const char32_t* ch = entry.characters; *ch != 0; ++ch) {
        forms->emplace_back(*ch, bytes);
      }
    }
    std::sort(forms->begin(), forms->end());
    return forms;
  }();
  return *table;
}

}  // namespace

std::optional<std::string_view> NearestCp437Form(char32_t ch) {
  const FormTable& forms = Forms();
  const auto at = std::lower_bound(
      forms.begin(), forms.end(), ch,
      [](const auto& entry, char32_t wanted) { return entry.first < wanted; });
  if (at == forms.end() || at->first != ch) return std::nullopt;
  return std::string_view(at->second);
}

}  // namespace talno
