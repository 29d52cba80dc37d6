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
// '-'); `used` receives the characters read for it, and `tooLong` the name
// of a variable whose value does not fit.  False for a character that is no
// code.
bool CodeValue(const char *text, const char *end, const ToolPlaceholders &values, EnvForm form, unsigned flags,
               std::string &value, int &used, std::string &tooLong)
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
        const std::string name(text + 1, close);
        if (!EnvValue(name, form, flags, value))
            tooLong = name;
        return true;
    }
    default:
        return false;
    }
}

// Expands text up to end and appends it to out, as long as out stays within
// `limit` (as Length counts).  What no longer fits is not kept, but the
// result's length counts all of it, so that a refusal can say how long the
// text would be.
ToolExpandResult ExpandRange(const char *text, const char *end, const ToolPlaceholders &values, unsigned flags,
                             EnvForm form, size_t limit, std::string &out)
{
    ToolExpandResult result;
    result.length = Length(out, flags);
    const auto add = [&](const std::string &piece) {
        const size_t length = Length(piece, flags);
        if (result.length + length <= limit)
            out += piece;
        result.length += length;
    };
    const bool escapes = (flags & TOOL_EXPAND_ESCAPES) != 0;
    while (text < end) {
        if (escapes && *text == '\\') {
            int used = 1;
            add(std::string(1, static_cast<char>(Lit_DecodeEscapeA(text, &used))));
            text += used;
            continue;
        }
        if (*text != '%' || text + 1 >= end) {
            // A run of ordinary text, whole characters at a time.
            const char *stop = text + 1;
            while (stop < end && *stop != '%' && !(escapes && *stop == '\\'))
                ++stop;
            add(std::string(text, stop));
            text = stop;
        } else if (text[1] == '%') {
            add("%");
            text += 2;
        } else {
            const bool strip = text[1] == '-' && text + 2 < end;
            const char *code = text + (strip ? 2 : 1);
            std::string value;
            int used = 0;
            std::string tooLong;
            if (!CodeValue(code, end, values, form, flags, value, used, tooLong)) {
                // No code: the '%' is ordinary text, and so is what follows.
                add("%");
                ++text;
                continue;
            }
            if (!tooLong.empty()) {
                result.fault = TOOL_EXPAND_ENV_TOO_LONG;
                result.name = tooLong;
                return result;
            }
            if (strip && !value.empty() && value[0] == '"')
                value = value.size() > 2 ? value.substr(1, value.size() - 2) : std::string();
            add(value);
            text = code + used;
        }
    }
    if (result.length > limit) {
        result.fault = TOOL_EXPAND_TOO_LONG;
        result.limit = limit;
    }
    return result;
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

ToolExpandResult ToolText_Expand(const char *text, const ToolPlaceholders &values, unsigned flags, std::string &out)
{
    out.clear();
    if (!text)
        return ToolExpandResult();
    return ExpandRange(text, text + strlen(text), values, flags, ENV_QUOTED, TOOL_EXPANDED_MAX, out);
}

ToolExpandResult ToolArgs_Expand(const char *text, const ToolPlaceholders &values, int maxArgs,
                                 std::vector<std::string> &args)
{
    args.clear();
    // The arguments count as joined by one blank; past the limit they are
    // only counted.
    ToolExpandResult joined;
    int count = 0;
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
        const ToolExpandResult piece =
            ExpandRange(start, end, values, TOOL_EXPAND_UTF8, ENV_BARE, TOOL_EXPANDED_MAX, arg);
        if (piece.fault == TOOL_EXPAND_ENV_TOO_LONG) {
            args.clear();
            return piece;
        }
        if (piece.length == 0)
            continue;
        joined.length += (count > 0 ? 1 : 0) + piece.length;
        if (joined.length <= static_cast<size_t>(TOOL_EXPANDED_MAX) && count < maxArgs)
            args.push_back(arg);
        ++count;
    }
    if (joined.length > static_cast<size_t>(TOOL_EXPANDED_MAX)) {
        joined.fault = TOOL_EXPAND_TOO_LONG;
        joined.limit = TOOL_EXPANDED_MAX;
    } else if (count > maxArgs) {
        joined.fault = TOOL_EXPAND_TOO_MANY_ARGS;
        joined.length = static_cast<size_t>(count);
        joined.limit = static_cast<size_t>(maxArgs);
    }
    if (!joined)
        args.clear();
    return joined;
}

std::string ToolExpand_Refusal(const ToolExpandResult &result, ToolTextKind kind)
{
    const bool parameters = kind == TOOL_TEXT_PARAMETERS;
    switch (result.fault) {
    case TOOL_EXPAND_TOO_LONG:
        return std::string(parameters ? "Die Parameter sind" : "Der Out-Stream ist") +
               " mit den Werten der Platzhalter " + std::to_string(result.length) +
               " Zeichen lang; ein Schritt nimmt höchstens " + std::to_string(result.limit) + ".";
    case TOOL_EXPAND_ENV_TOO_LONG: {
        std::string name = result.name;
        if (parameters)
            AfxAnsiFromUtf8(result.name, name);
        return "Die Umgebungsvariable " + name + " ist länger als " + std::to_string(TOOL_ENV_VALUE_MAX) + " Zeichen.";
    }
    case TOOL_EXPAND_TOO_MANY_ARGS:
        return "Die Parameter ergeben " + std::to_string(result.length) + " Argumente; ein Programm erhält höchstens " +
               std::to_string(result.limit) + ".";
    case TOOL_EXPAND_DONE:
        break;
    }
    return std::string();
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
