// Building blocks of the framed screens: the code page 437 box characters
// and the 79-character rows that the frames are written as.
#ifndef TALNO_UI_BOX_ROWS_H_
#define TALNO_UI_BOX_ROWS_H_

#include <string>
#include <string_view>

namespace talno {

inline constexpr int kRowWidth = 79;

inline constexpr char kDoubleVertical = '\xBA';
inline constexpr char kDoubleHorizontal = '\xCD';
inline constexpr char kDoubleTopLeft = '\xC9';
inline constexpr char kDoubleTopRight = '\xBB';
inline constexpr char kDoubleBottomLeft = '\xC8';
inline constexpr char kDoubleBottomRight = '\xBC';
inline constexpr char kDoubleLeftTee = '\xCC';
inline constexpr char kDoubleRightTee = '\xB9';
inline constexpr char kSingleVertical = '\xB3';
inline constexpr char kSingleHorizontal = '\xC4';
inline constexpr char kSingleTopLeft = '\xDA';
inline constexpr char kSingleTopRight = '\xBF';
inline constexpr char kSingleBottomLeft = '\xC0';
inline constexpr char kSingleBottomRight = '\xD9';
inline constexpr char kSingleLeftTee = '\xC3';
inline constexpr char kSingleDownTee = '\xC2';

// Overwrites `row` from `column` (1-based) with `text`.
void Place(std::string& row, int column, std::string_view text);

// Overwrites the one character at `column` (1-based) of `row`.
void Place(std::string& row, int column, char ch);

// Overwrites columns first..last (1-based) of `row` with `fill`.
void Fill(std::string& row, int first, int last, char fill);

// A double vertical bar in columns 1 and 79 with blanks between, and `text`
// from `column` when given.
std::string FramedRow(int column = 0, std::string_view text = {});

// `left`, 77 double horizontal bars, `right`: the top, bottom and tee rows.
std::string DoubleRule(char left, char right);

}  // namespace talno

#endif  // TALNO_UI_BOX_ROWS_H_
