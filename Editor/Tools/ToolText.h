// The texts of a tool step: the placeholder values of a document path, and
// the expansion of the parameter, stream and directory texts with them.
//
// Placeholders: %p path, %f file name, %b file name without extension, %e
// extension, %d directory with its trailing separator, %D without it,
// %(NAME) an environment variable, %% one '%'.  A '-' after the '%' removes
// the first and the last character of a value that begins with a double
// quote.  A '%' before any other character, or at the end, stays as it is.
#pragma once

#include <string>
#include <vector>

// The longest expanded parameter or stream text, in bytes.
const int TOOL_EXPANDED_MAX = 1023;
// The longest environment value a placeholder takes, in bytes.
const int TOOL_ENV_VALUE_MAX = 254;

// Expansion flags.
const unsigned TOOL_EXPAND_ESCAPES = 0x1; // a backslash starts a C escape (stream texts)
// The text and the values are UTF-8: an environment value is read in UTF-16
// and given in UTF-8, and the limits count characters, not bytes.
const unsigned TOOL_EXPAND_UTF8 = 0x2;

// The values of the path placeholders, for 'C:\Src\main.cpp': path
// 'C:\Src\main.cpp', name 'main.cpp', base 'main', extension 'cpp', dir
// 'C:\Src\', dirNoSeparator 'C:\Src'.  All empty for an empty path.
struct ToolPlaceholders {
    std::string path;
    std::string name;
    std::string base;
    std::string extension;
    std::string dir;
    std::string dirNoSeparator;
};

ToolPlaceholders ToolPlaceholders_FromPath(const char *path);
// The same values, given in the code page, in UTF-8.
ToolPlaceholders ToolPlaceholders_InUtf8(const ToolPlaceholders &values);

// Expands a text as one string: an environment value stands between double
// quotes ('""' for a missing variable).  False when the result would be
// longer than TOOL_EXPANDED_MAX or an environment value longer than
// TOOL_ENV_VALUE_MAX: the text is then not to be used.
bool ToolText_Expand(const char *text, const ToolPlaceholders &values, unsigned flags, std::string &out);

// Expands a parameter text into the program's arguments, all of it in UTF-8
// (the values of ToolPlaceholders_InUtf8), so that every character reaches
// the program as the user wrote it.  The text is split first (blanks and
// tabs separate; a piece that begins with a double quote runs to the next
// one, without the quotes), then each piece is expanded, so that a value,
// whatever it holds (blanks, quotes, '&', '%', '^'), stays inside the
// argument its placeholder stood in.  An environment value needs no quotes
// there and is taken bare; empty pieces are dropped.  False as for
// ToolText_Expand (the arguments joined by blanks count), or beyond maxArgs
// arguments.
bool ToolArgs_Expand(const char *text, const ToolPlaceholders &values, int maxArgs,
                     std::vector<std::string> &args);

// A working directory text: a leading "%D" or "%d" becomes the directory
// without or with its trailing separator when the result stays below 256
// bytes; nothing else is expanded.
std::string ToolDir_Expand(const char *text, const ToolPlaceholders &values);
