// The words that an HTML text of a GIFT file shows, for a question marked
// [html].
#ifndef TALNO_EXCHANGE_GIFT_HTML_H_
#define TALNO_EXCHANGE_GIFT_HTML_H_

#include <string>
#include <string_view>

namespace talno {

// Tags dropped (one that breaks a line, such as <p> or <br>, stands for a
// blank), character references such as &amp; and &#233; decoded, each run
// of whitespace read as one blank, none at the edges. A reference not known
// is kept as it is written. Linear in the length of the text.
std::string HtmlText(std::string_view html);

}  // namespace talno

#endif  // TALNO_EXCHANGE_GIFT_HTML_H_
