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

// Why an expansion is not to be used, so that the run can say it.
enum ToolExpandFault {
    TOOL_EXPAND_DONE,         // expanded whole
    TOOL_EXPAND_TOO_LONG,     // longer than TOOL_EXPANDED_MAX: `length` says how long
    TOOL_EXPAND_ENV_TOO_LONG, // the value of the variable `name` is longer than TOOL_ENV_VALUE_MAX
    TOOL_EXPAND_TOO_MANY_ARGS // more arguments than the program takes: `length` says how many
};

struct ToolExpandResult {
    ToolExpandFault fault = TOOL_EXPAND_DONE;
    size_t length = 0; // the whole expansion's length as the limit counts it, or its arguments
    size_t limit = 0;  // the limit it went beyond
    std::string name;  // the variable whose value is too long
    explicit operator bool() const { return fault == TOOL_EXPAND_DONE; }
};

// Expands a text as one string: an environment value stands between double
// quotes ('""' for a missing variable).  Refused when the result would be
// longer than TOOL_EXPANDED_MAX or an environment value longer than
// TOOL_ENV_VALUE_MAX: the text is then not to be used.
ToolExpandResult ToolText_Expand(const char *text, const ToolPlaceholders &values, unsigned flags, std::string &out);

// Expands a parameter text into the program's arguments, all of it in UTF-8
// (the values of ToolPlaceholders_InUtf8), so that every character reaches
// the program as the user wrote it.  The text is split first (blanks and
// tabs separate; a piece that begins with a double quote runs to the next
// one, without the quotes), then each piece is expanded, so that a value,
// whatever it holds (blanks, quotes, '&', '%', '^'), stays inside the
// argument its placeholder stood in.  An environment value needs no quotes
// there and is taken bare; empty pieces are dropped.  Refused as
// ToolText_Expand (the arguments joined by blanks count), or beyond maxArgs
// arguments.
ToolExpandResult ToolArgs_Expand(const char *text, const ToolPlaceholders &values, int maxArgs,
                                 std::vector<std::string> &args);

// Which text of a step an expansion was of.
enum ToolTextKind {
    TOOL_TEXT_PARAMETERS, // the parameters (UTF-8)
    TOOL_TEXT_STREAM      // the program's input (the code page)
};

// Why the text is not used, in the words of the run's error box ("Die
// Parameter sind ... 9000 Zeichen lang ..."), in the code page.
std::string ToolExpand_Refusal(const ToolExpandResult &result, ToolTextKind kind);

// A working directory text: a leading "%D" or "%d" becomes the directory
// without or with its trailing separator when the result stays below 256
// bytes; nothing else is expanded.
std::string ToolDir_Expand(const char *text, const ToolPlaceholders &values);
