// Collects one typed line from the keyboard with the editing keys of the
// typed-line buffer, echoing it at the cursor in the current colours.
#ifndef TALNO_PLATFORM_TERMINAL_LINE_EDITOR_H_
#define TALNO_PLATFORM_TERMINAL_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"

namespace talno {

// Reads keys until Enter and returns the line without its line end. The line
// holds at most `max_chars` characters; `previous` is the line typed before,
// which Ctrl-D and Ctrl-F bring back. Enter is echoed as a line end.
std::string CollectTypedLine(Terminal& terminal, ScreenModel& screen,
                             size_t max_chars, std::string_view previous);

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_LINE_EDITOR_H_
