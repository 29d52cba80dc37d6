// The text commands' transforms of UTF-8 text: letter case, the multiplier
// that repeats lines in aligned columns, suffixes at line ends, sorting
// lines, text lengths written into table fields and words split onto lines.
// Each takes text and gives the new text; the document's commands take it
// from the view and put it back.
#pragma once

#include <string>
#include <vector>

// Upper (or lower) case of the ASCII and Latin-1 letters; U+00D7, U+00F7,
// U+00DF and U+00FF stay.  changed tells whether any character changed.
std::string TextTransform_ChangeCase(const std::string &text, bool upper, bool &changed);

// The comment marker of the text commands: ";" for assembler files, else
// "//".
const char *TextTransform_CommentMarker(const char *path);

// The lines of the text (empty lines dropped) at their common indent, each
// followed by `count - 1` copies of its content in columns of one width
// after the next tab stop past the widest content; a trailing comment
// (from the marker on) ends the line.  Lines end with LF.
std::string TextTransform_Multiply(const std::string &text, int count, int tabWidth, const char *marker);

// Suffix modes.
const int SUFFIX_AT_END = 0;
const int SUFFIX_AT_COLUMN = 1;

struct SuffixOptions {
    std::string suffix; // UTF-8, not empty
    int mode;           // SUFFIX_
    int column;         // 1-based column of SUFFIX_AT_COLUMN
    bool clearExisting; // a content that ends with the suffix loses it first
};
// The line with the suffix after its content (before a trailing comment,
// whose column is kept where there is room); false for a line whose content
// is empty.
bool TextTransform_AppendSuffix(const std::string &line, const SuffixOptions &options, int tabWidth,
                                const char *marker, std::string &result);

// A line that holds nothing but blanks and tabs.
bool TextTransform_IsBlankLine(const char *text, int length);

// Sort column modes: none, from the n-th word, fields separated by ',',
// ';' or TAB.
enum SortColumnMode {
    SORT_COLUMNS_NONE = 0,
    SORT_COLUMNS_WORD = 1,
    SORT_COLUMNS_COMMA = 2,
    SORT_COLUMNS_SEMICOLON = 3,
    SORT_COLUMNS_TAB = 4,
};

struct SortOptions {
    bool caseSensitive;
    bool inverted;
    bool natural;         // digit runs by value, accents as base letters
    int columnMode;       // SortColumnMode
    unsigned char columns[4]; // 1-based column numbers, 0 = none
};
// The lines of the text (CR LF, CR or LF ending each) in sorted order;
// equal lines keep their order.  A last line without a line break is sorted
// as though it had one, and the text again ends without one.
std::string TextTransform_SortLines(const std::string &text, const SortOptions &options);

// Text-length column modes: from the n-th word, fields separated by ',',
// ';' or TAB.
enum LengthColumnMode {
    LENGTH_COLUMNS_WORD = 0,
    LENGTH_COLUMNS_COMMA = 1,
    LENGTH_COLUMNS_SEMICOLON = 2,
    LENGTH_COLUMNS_TAB = 3,
};

struct CalcLengthOptions {
    bool rightAlign;  // the number right-aligned in three columns
    int lengthColumn; // 1-based
    int textColumn;   // 1-based
    int mode;         // LengthColumnMode
};
// Writes the length of the text column's text (in characters; a quoted
// text without its quotes, an escaped quote one character) into the length
// column; false when either column is missing.
bool TextTransform_CalcLength(std::string &line, const CalcLengthOptions &options);

// The words of the text: runs between blanks, tabs and line breaks, a
// double-quoted part (to its closing quote) staying in its word.
std::vector<std::string> TextTransform_SplitWords(const std::string &text);
