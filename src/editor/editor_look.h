// The colours and rows the editor's screens share.
#ifndef TALNO_EDITOR_EDITOR_LOOK_H_
#define TALNO_EDITOR_EDITOR_LOOK_H_

namespace talno::look {

inline constexpr int kBlack = 0, kBlue = 1, kCyan = 3, kRed = 4, kLightGrey = 7,
                     kDarkGrey = 8, kWhite = 15;

inline constexpr int kFrame = kWhite;         // the double frame
inline constexpr int kTitle = kCyan;          // the title in the top edge
inline constexpr int kHeading = kDarkGrey;    // column headings, field labels
inline constexpr int kText = kBlue;           // questions and choices
inline constexpr int kMark = kRed;            // a question's place in the test
inline constexpr int kSelectedText = kWhite;  // the selected row ...
inline constexpr int kSelectedBackground = kBlue;  // ... on blue
inline constexpr int kInfo = kBlue;                // the message row, telling
inline constexpr int kWarning = kRed;              // ... asking or refusing
inline constexpr int kBackground = kLightGrey;

// Row 22 is the rule above the message row, 24 the bottom edge, 25 the keys.
inline constexpr int kMessageRow = 23;

}  // namespace talno::look

#endif  // TALNO_EDITOR_EDITOR_LOOK_H_
