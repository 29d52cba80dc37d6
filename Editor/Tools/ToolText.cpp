#include "Editor/Tools/ToolText.h"

#include "Framework/AnsiName.h"
#include "TextLib/Literal.h"
#include "TextLib/Utf.h"

#include <windows.h>

#include <cstring>

namespace {

// Longest directory text after "%D" or "%d" was replaced.
const size_t kDirMax = 255;

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// How an environment value is inserted.
enum EnvForm { ENV_QUOTED, ENV_BARE };

// The environment value of name, quoted or bare, in the code page or, with
// TOOL_EXPAND_UTF8, in UTF-8; false when it is longer than
// TOOL_ENV_VALUE_MAX (a missing variable gives an empty value).
bool EnvValue(const std::string &name, EnvForm form, unsigned flags, std::string &value)
{
    if (flags & TOOL_EXPAND_UTF8) {
        wchar_t buffer[TOOL_ENV_VALUE_MAX + 1];
        const DWORD n = GetEnvironmentVariableW(Utf8_ToUtf16String(name).c_str(), buffer, TOOL_ENV_VALUE_MAX + 1);
        if (n > TOOL_ENV_VALUE_MAX)
            return false;
        value = Utf8_FromUtf16String(std::wstring(buffer, n));
    } else {
        char buffer[TOOL_ENV_VALUE_MAX + 1];
        SetLastError(0);
        const DWORD n = GetEnvironmentVariableA(name.c_str(), buffer, sizeof buffer);
        if (n >= sizeof buffer)
            return false;
        value.assign(buffer, n);
    }
    if (form == ENV_QUOTED)
        value = '"' + value + '"';
    return true;
}

// The length the limits count: bytes of a text in the code page, characters
// of a UTF-8 text, so that a text holds as many characters in either.
size_t Length(const std::string &text, unsigned flags)
{
    if (!(flags & TOOL_EXPAND_UTF8))
        return text.size();
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters)
        i += static_cast<size_t>(Utf8_SequenceLengthN(&text[i], static_cast<int>(text.size() - i)));
    return characters;
}

// The value of the code at text (the character after '%' and an optional
// '-'); `used` receives the characters read for it.  False for a character
// that is no code.
bool CodeValue(const char *text, const char *end, const ToolPlaceholders &values, EnvForm form, unsigned flags,
               std::string &value, int &used, bool &tooLong)
{
    used = 1;
    switch (*text) {
    case 'p': value = values.path; return true;
    case 'f': value = values.name; return true;
    case 'b': value = values.base; return true;
    case 'e': value = values.extension; return true;
    case 'd': value = values.dir; return true;
    case 'D': value = values.dirNoSeparator; return true;
    case '(': {
        const char *close = text + 1;
        while (close < end && *close != ')')
            ++close;
        used = static_cast<int>(close - text) + (close < end ? 1 : 0);
        tooLong = !EnvValue(std::string(text + 1, close), form, flags, value);
        return true;
    }
    default:
        return false;
    }
}

// Expands text up to end and appends it to out.  False when out would grow
// beyond `limit` bytes or an environment value does not fit.
bool ExpandRange(const char *text, const char *end, const ToolPlaceholders &values, unsigned flags, EnvForm form,
                 size_t limit, std::string &out)
{
    while (text < end) {
        if ((flags & TOOL_EXPAND_ESCAPES) && *text == '\\') {
            int used = 1;
            out += static_cast<char>(Lit_DecodeEscapeA(text, &used));
            text += used;
        } else if (*text != '%' || text + 1 >= end) {
            out += *text++;
        } else if (text[1] == '%') {
            out += '%';
            text += 2;
        } else {
            const bool strip = text[1] == '-' && text + 2 < end;
            const char *code = text + (strip ? 2 : 1);
            std::string value;
            int used = 0;
            bool tooLong = false;
            if (!CodeValue(code, end, values, form, flags, value, used, tooLong)) {
                // No code: the '%' is ordinary text, and so is what follows.
                out += *text++;
                continue;
            }
            if (tooLong)
                return false;
            if (strip && !value.empty() && value[0] == '"')
                value = value.size() > 2 ? value.substr(1, value.size() - 2) : std::string();
            out += value;
            text = code + used;
        }
        if (Length(out, flags) > limit)
            return false;
    }
    return Length(out, flags) <= limit;
}

} // namespace

ToolPlaceholders ToolPlaceholders_FromPath(const char *path)
{
    ToolPlaceholders values;
    values.path = path ? path : "";
    if (values.path.empty())
        return values;
    size_t nameStart = values.path.size();
    while (nameStart > 0 && !IsSeparator(values.path[nameStart - 1]))
        --nameStart;
    values.name = values.path.substr(nameStart);
    values.dir = values.path.substr(0, nameStart);
    values.dirNoSeparator = values.dir.empty() ? values.dir : values.dir.substr(0, values.dir.size() - 1);
    size_t dot = values.name.rfind('.');
    values.base = dot == std::string::npos ? values.name : values.name.substr(0, dot);
    values.extension = dot == std::string::npos ? std::string() : values.name.substr(dot + 1);
    return values;
}

ToolPlaceholders ToolPlaceholders_InUtf8(const ToolPlaceholders &values)
{
    ToolPlaceholders utf8;
    std::string ToolPlaceholders::*const fields[] = {&ToolPlaceholders::path, &ToolPlaceholders::name,
                                                      &ToolPlaceholders::base, &ToolPlaceholders::extension,
                                                      &ToolPlaceholders::dir, &ToolPlaceholders::dirNoSeparator};
    for (std::string ToolPlaceholders::*field : fields)
        utf8.*field = AfxUtf8FromAnsi(values.*field);
    return utf8;
}

bool ToolText_Expand(const char *text, const ToolPlaceholders &values, unsigned flags, std::string &out)
{
    out.clear();
    const char *end = text ? text + strlen(text) : text;
    return !text || ExpandRange(text, end, values, flags, ENV_QUOTED, TOOL_EXPANDED_MAX, out);
}

bool ToolArgs_Expand(const char *text, const ToolPlaceholders &values, int maxArgs,
                     std::vector<std::string> &args)
{
    args.clear();
    size_t joined = 0;
    const char *c = text ? text : "";
    while (*c) {
        if (*c == ' ' || *c == '\t') {
            ++c;
            continue;
        }
        const char *start = c;
        const char *end;
        if (*c == '"') {
            start = ++c;
            while (*c && *c != '"')
                ++c;
            end = c;
            if (*c)
                ++c;
        } else {
            while (*c && *c != ' ' && *c != '\t')
                ++c;
            end = c;
        }
        std::string arg;
        if (!ExpandRange(start, end, values, TOOL_EXPAND_UTF8, ENV_BARE, TOOL_EXPANDED_MAX, arg))
            return false;
        if (arg.empty())
            continue;
        // The arguments count as joined by one blank.
        joined += (args.empty() ? 0 : 1) + Length(arg, TOOL_EXPAND_UTF8);
        if (joined > static_cast<size_t>(TOOL_EXPANDED_MAX) || static_cast<int>(args.size()) >= maxArgs)
            return false;
        args.push_back(arg);
    }
    return true;
}

std::string ToolDir_Expand(const char *text, const ToolPlaceholders &values)
{
    std::string dir = text ? text : "";
    if (dir.size() >= 2 && dir[0] == '%' && (dir[1] == 'D' || dir[1] == 'd')) {
        const std::string &value = dir[1] == 'D' ? values.dirNoSeparator : values.dir;
        if (value.size() + dir.size() - 2 <= kDirMax)
            dir = value + dir.substr(2);
    }
    return dir;
}
