// CRegExportFile: registry export text import and export.
//
// Text is handled as UTF-16 throughout and reaches the registry through its
// wide interface, so that names and strings of a UTF-16 file arrive
// unchanged; 8-bit text is decoded with the ANSI code page, which is what
// the narrow registry interface would do with it.
#include "SysLib/RegExportFile.h"

#include "TextLib/NumParse.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include <algorithm>

RegSubstituteHookFnA RegSubstituteHookA = nullptr;
RegSubstituteHookFnW RegSubstituteHookW = nullptr;

namespace {

const int kReaderSize = 0x8000;
// Longest line the import takes, in bytes of the file; a longer line is
// skipped and reported instead of exhausting memory.
const size_t kMaxLineBytes = 16 * 1024 * 1024;
// The registry's own limit of value names.
const size_t kMaxValueName = 16383;
// Open flags of the export: read, 64-bit view first.
const DWORD kReadFlags = 0x100;
const REGSAM kWriteAccess = KEY_READ | KEY_WRITE | KEY_WOW64_64KEY;
const REGSAM kReadAccess = KEY_READ | KEY_WOW64_64KEY;
// Longest name of a substitution reference; names given to the wide hook.
const int kMaxSubstituteName = 126;
const int kMaxWideSubstituteName = 63;
// Hex data is wrapped after a byte that brings its line to this column or
// beyond (the line's start, name and type counted); continuation lines are
// indented by two blanks, so they hold 25 bytes.
const size_t kHexWrapColumn = 77;
const wchar_t kHexContinuation[] = L"\\\r\n  ";
const size_t kHexIndent = 2;
const wchar_t kLowerDigits[] = L"0123456789abcdef";
const wchar_t kUpperDigits[] = L"0123456789ABCDEF";

const wchar_t kHeaderUnicode[] = L"Windows Registry Editor Version 5.00";
const wchar_t kHeaderRegedit4[] = L"REGEDIT4";
const wchar_t kHeaderCfgedit4[] = L"CFGEDIT4";

template <typename C> bool IsBlank(C c) { return c == ' ' || c == '\t'; }
// The value of a hexadecimal digit, -1 for any other character.
int HexValue(wchar_t c)
{
    unsigned digit = unsigned(c) < 128 ? DigitValueTable[unsigned(c)] : 127;
    return digit < 16 ? int(digit) : -1;
}

size_t SkipBlanks(const std::wstring &text, size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

bool AtEndOrComment(const std::wstring &text, size_t at)
{
    at = SkipBlanks(text, at);
    return at >= text.size() || text[at] == ';';
}

bool StartsNoCase(const std::wstring &text, size_t at, const wchar_t *word)
{
    size_t length = wcslen(word);
    if (text.size() - at < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (towlower(text[at + i]) != towlower(word[i]))
            return false;
    return true;
}

// The number in hexadecimal, with at least `digits` digits.
void AppendHexNumber(std::wstring &out, DWORD value, int digits, const wchar_t *set)
{
    wchar_t text[8];
    int n = 0;
    do {
        text[n++] = set[value & 15];
        value >>= 4;
    } while (value != 0 || n < digits);
    while (n > 0)
        out += text[--n];
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// 8-bit text in the ANSI code page to UTF-16 and back, as the narrow
// registry interface converts.
std::wstring Widen(const char *text, size_t length)
{
    std::wstring out;
    if (length == 0)
        return out;
    int n = MultiByteToWideChar(CP_ACP, 0, text, int(length), nullptr, 0);
    out.resize(size_t(n));
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, int(length), &out[0], n);
    return out;
}

// `flags` WC_NO_BEST_FIT_CHARS writes characters outside the code page as
// its default character ('?') instead of a look-alike, which may be a quote
// or a backslash.
std::string Narrow(const wchar_t *text, size_t length, DWORD flags)
{
    std::string out;
    if (length == 0)
        return out;
    int n = WideCharToMultiByte(CP_ACP, flags, text, int(length), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(n));
    if (n > 0)
        WideCharToMultiByte(CP_ACP, flags, text, int(length), &out[0], n, nullptr, nullptr);
    return out;
}

std::string Bytes(const std::wstring &text)
{
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
}

// Appends `text` with backslash, double quote, CR and LF escaped.
template <typename C> void AppendEscaped(std::basic_string<C> &out, const C *text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        C c = text[i];
        if (c == '\\' || c == '"') {
            out += C('\\');
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += C('\\');
            out += C(c == '\r' ? 'r' : 'n');
        } else {
            out += c;
        }
    }
}

// Decodes an escaped text that starts just after its opening quote, up to
// the closing quote; `at` moves past that quote.  False when the line ends
// before it.  A backslash before any other character stays as it is.
bool ReadQuoted(const std::wstring &line, size_t &at, std::wstring &out)
{
    out.clear();
    while (at < line.size()) {
        wchar_t c = line[at++];
        if (c == '"')
            return true;
        if (c == '\\' && at < line.size()) {
            wchar_t next = line[at];
            if (next == '\\' || next == '"' || next == 'r' || next == 'n') {
                out += next == 'r' ? L'\r' : next == 'n' ? L'\n' : next;
                ++at;
                continue;
            }
        }
        out += c;
    }
    return false;
}

// 1 to `maxDigits` hexadecimal digits at `at`; false when there are none or
// more.
bool ReadHexNumber(const std::wstring &line, size_t &at, size_t maxDigits, DWORD &value)
{
    size_t start = at;
    value = 0;
    while (at < line.size() && HexValue(line[at]) >= 0 && at - start < maxDigits)
        value = value << 4 | DWORD(HexValue(line[at++]));
    return at > start && (at >= line.size() || HexValue(line[at]) < 0);
}

// Short forms of the root names, which export files do not take.
const wchar_t *const kRootAbbreviations[] = {L"HKCR", L"HKCU", L"HKLM", L"HKU", L"HKCC", L"HKDD"};

bool StartsWithRootAbbreviation(const std::wstring &path)
{
    std::wstring first = path.substr(0, path.find('\\'));
    for (const wchar_t *abbreviation : kRootAbbreviations)
        if (first.size() == wcslen(abbreviation) && StartsNoCase(first, 0, abbreviation))
            return true;
    return false;
}

// The root key a section path names, and where the rest of the path starts;
// a path without a root name means HKEY_CURRENT_USER.
HKEY ParseRoot(const std::wstring &path, size_t &rest)
{
    std::string ascii;
    for (wchar_t c : path)
        ascii += c < 0x80 ? char(c) : '?';
    HKEY root = HKEY_CURRENT_USER;
    rest = size_t(CRegKeys::ParseRootKey(&root, ascii.c_str()));
    return root;
}

// Deletes a subkey with everything below it, to any depth.
LONG DeleteTree(HKEY parent, const std::wstring &name)
{
    LONG result = RegDeleteKeyW(parent, name.c_str());
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    HKEY key = nullptr;
    result = RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | DELETE | KEY_WOW64_64KEY, &key);
    if (result != ERROR_SUCCESS)
        return result;
    std::vector<std::wstring> children;
    wchar_t child[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof child / sizeof child[0];
        LONG listed = RegEnumKeyExW(key, i, child, &length, nullptr, nullptr, nullptr, nullptr);
        if (listed != ERROR_SUCCESS)
            break;
        children.emplace_back(child, length);
    }
    for (const std::wstring &c : children)
        if (DeleteTree(key, c) != ERROR_SUCCESS)
            result = ERROR_ACCESS_DENIED;
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return result;
    return RegDeleteKeyW(parent, name.c_str());
}

} // namespace

// A value line as parsed: a deletion, or data of a type.
class RegParsedValue {
public:
    std::wstring name;  // empty: the default value
    bool remove = false;
    DWORD type = REG_NONE;
    std::string data;
};

// The lines of the import stream as UTF-16 text with their numbers.
class RegTextLines {
public:
    RegTextLines(CFileBuffer &stream, bool utf16) : m_stream(stream), m_utf16(utf16) {}

    // The next line without its end; false when nothing is left.  A line
    // longer than the limit comes back empty with `tooLong` set, and
    // TooLongHead tells its first character that is not blank.
    bool Next(std::wstring &line, bool &tooLong)
    {
        tooLong = false;
        m_tooLongHead = 0;
        const size_t unit = m_utf16 ? 2 : 1;
        if (m_at >= size_t(kReaderSize)) {
            m_bytes.erase(0, m_at);
            m_at = 0;
        }
        size_t scan = m_at, end;
        while ((end = FindLineEnd(scan)) == std::string::npos) {
            size_t whole = m_bytes.size() - (m_bytes.size() - m_at) % unit;
            // The last unit is looked at again: a CR there may have its LF
            // in the next block.
            scan = std::max(m_at, whole >= unit ? whole - unit : 0);
            if (scan - m_at > kMaxLineBytes) {
                if (!tooLong)
                    m_tooLongHead = FirstNonBlank(scan);
                tooLong = true;
                m_bytes.erase(m_at, scan - m_at);
                scan = m_at;
            }
            if (!Fill()) {
                end = m_bytes.size() - (m_bytes.size() - m_at) % unit;
                if (end == m_at && !tooLong)
                    return false;
                break;
            }
        }
        if (end - m_at > kMaxLineBytes && !tooLong) {
            m_tooLongHead = FirstNonBlank(end);
            tooLong = true;
        }
        if (tooLong)
            line.clear();
        else
            Decode(end, line);
        size_t next = end;
        if (next < m_bytes.size() && Unit(next) == '\r')
            next += unit;
        if (next + unit <= m_bytes.size() && Unit(next) == '\n' && (next == end || Unit(end) == '\r'))
            next += unit;
        m_at = std::min(next, m_bytes.size());
        ++m_number;
        return true;
    }

    int Number() const { return m_number; }
    unsigned TooLongHead() const { return m_tooLongHead; }

private:
    // The first unit of the line before `end` that is neither a blank nor
    // a NUL; 0 when there is none.
    unsigned FirstNonBlank(size_t end) const
    {
        const size_t unit = m_utf16 ? 2 : 1;
        for (size_t at = m_at; at + unit <= end; at += unit) {
            const unsigned c = Unit(at);
            if (!IsBlank(c) && c != 0)
                return c;
        }
        return 0;
    }

    unsigned Unit(size_t at) const
    {
        if (!m_utf16)
            return BYTE(m_bytes[at]);
        return BYTE(m_bytes[at]) | unsigned(BYTE(m_bytes[at + 1])) << 8;
    }

    // Position of the next CR or LF from `from`; npos when the bytes end
    // first, also when a CR is the last unit (its LF may follow).
    size_t FindLineEnd(size_t from) const
    {
        size_t unit = m_utf16 ? 2 : 1;
        for (size_t at = from; at + unit <= m_bytes.size(); at += unit) {
            unsigned c = Unit(at);
            if (c == '\n')
                return at;
            if (c == '\r')
                return at + unit < m_bytes.size() || m_end ? at : std::string::npos;
        }
        return std::string::npos;
    }

    // Appends the next block of the stream; false at its end.
    bool Fill()
    {
        if (m_end)
            return false;
        char block[kReaderSize];
        int got = m_stream.Read(block, sizeof block);
        if (got <= 0) {
            m_end = true;
            return false;
        }
        m_bytes.append(block, size_t(got));
        return true;
    }

    void Decode(size_t end, std::wstring &line) const
    {
        if (!m_utf16) {
            line = Widen(m_bytes.data() + m_at, end - m_at);
            return;
        }
        line.resize((end - m_at) / 2);
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = wchar_t(Unit(m_at + 2 * i));
    }

    CFileBuffer &m_stream;
    bool m_utf16;
    std::string m_bytes;
    size_t m_at = 0;
    bool m_end = false;
    int m_number = 0;
    unsigned m_tooLongHead = 0;
};

// ---------------------------------------------------------------------------
// Escapes

int Reg_EscapeString(char *destination, int size, const char *source, int length)
{
    if (size <= 0)
        return 0;
    int n = 0;
    std::string escaped;
    for (int i = 0; i < length; ++i) {
        escaped.clear();
        AppendEscaped(escaped, source + i, 1);
        if (size - 1 - n < 3)
            break;
        memcpy(destination + n, escaped.data(), escaped.size());
        n += int(escaped.size());
    }
    destination[n] = 0;
    return n;
}

int Reg_UnescapeString(char *destination, int length, const char *source)
{
    const char *s = source;
    bool quoted = *s == '"';
    if (quoted)
        ++s;
    int n = 0;
    while (n < length && *s && !(quoted && *s == '"')) {
        if (*s == '\\') {
            char next = s[1];
            char decoded = next == '\\' ? '\\' : next == '"' ? '"' : next == 'r' ? '\r' : next == 'n' ? '\n' : 0;
            if (decoded) {
                destination[n++] = decoded;
                s += 2;
                continue;
            }
        }
        destination[n++] = *s++;
    }
    return n;
}

// ---------------------------------------------------------------------------

CRegExportFile::CRegExportFile()
    : m_open(false), m_reader(kReaderSize), m_substitution(nullptr), m_substitutionSize(0), m_substituting(false),
      m_unicodeData(false), m_utf16Stream(false), m_section(SECTION_NONE), m_sectionKey(nullptr),
      m_format(REGEXPORT_REGEDIT4), m_writeFailed(false)
{
}

CRegExportFile::~CRegExportFile()
{
    Close();
    CloseSection();
    free(m_substitution);
}

bool CRegExportFile::Close()
{
    if (!m_open)
        return false;
    m_open = false;
    return m_reader.Close();
}

int CRegExportFile::IsUtf16Text(const void *data, int length)
{
    const BYTE *p = static_cast<const BYTE *>(data);
    if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return 1;
    return length >= 6 && p[0] && !p[1] && p[2] && !p[3] && p[4] && !p[5] ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Import

bool CRegExportFile::ImportFile(const char *fileName)
{
    Close();
    m_skippedLines.clear();
    if (!m_reader.OpenA(fileName, 0, false))
        return false;
    m_open = true;
    BYTE head[16];
    int n = m_reader.Read(head, sizeof head);
    m_reader.Seek(0, SEEK_SET);
    return OpenForImport(n > 0 && IsUtf16Text(head, n)) && Parse();
}

bool CRegExportFile::ImportMemory(int length, const void *text, int utf16)
{
    Close();
    m_skippedLines.clear();
    if (utf16 == -1)
        utf16 = IsUtf16Text(text, length);
    if ((utf16 != 0 && utf16 != 1) || length < 0)
        return false;
    if (!m_reader.OpenMemory(const_cast<void *>(text), length, 0, nullptr))
        return false;
    m_open = true;
    return OpenForImport(utf16 == 1) && Parse();
}

// Steps past the byte-order mark of UTF-16 text.
bool CRegExportFile::OpenForImport(bool utf16)
{
    m_utf16Stream = utf16;
    if (!utf16)
        return true;
    BYTE mark[2] = {0, 0};
    if (m_reader.Read(mark, 2) != 2 || mark[0] != 0xFF || mark[1] != 0xFE)
        m_reader.Seek(0, SEEK_SET);
    return true;
}

bool CRegExportFile::CheckHeader(RegTextLines &lines)
{
    std::wstring line;
    bool tooLong = false;
    while (lines.Next(line, tooLong)) {
        size_t at = SkipBlanks(line, 0);
        if (at >= line.size() && !tooLong)
            continue;
        for (const wchar_t *header : {kHeaderUnicode, kHeaderRegedit4, kHeaderCfgedit4}) {
            size_t length = wcslen(header);
            if (!StartsNoCase(line, at, header))
                continue;
            if (at + length < line.size() && !IsBlank(line[at + length]))
                return false;
            m_unicodeData = header == kHeaderUnicode;
            m_substituting = header == kHeaderCfgedit4;
            return true;
        }
        return false;
    }
    return false;
}

bool CRegExportFile::Parse()
{
    if (!m_open)
        return false;
    m_skippedLines.clear();
    m_section = SECTION_NONE;
    m_substituting = false;
    m_unicodeData = false;
    RegTextLines lines(m_reader, m_utf16Stream);
    if (!CheckHeader(lines)) {
        Close();
        return false;
    }
    std::wstring line;
    bool tooLong = false;
    while (lines.Next(line, tooLong)) {
        int number = lines.Number();
        size_t at = 0;
        while (at < line.size() && (IsBlank(line[at]) || line[at] == 0))
            ++at;
        bool applied = true;
        if (tooLong) {
            // A section line too long to read ends the section before it:
            // the values under it belong to no key that was read.
            if (lines.TooLongHead() == '[') {
                CloseSection();
                m_section = SECTION_FAILED;
            }
            applied = false;
        }
        else if (at >= line.size() || line[at] == ';')
            continue;
        else if (line[at] == '[')
            applied = HandleSection(line, at);
        else if (line[at] == '"' || line[at] == '@')
            applied = HandleValue(line, at, lines);
        else
            applied = false;
        // A value's continuation lines went with it.
        if (!applied)
            for (int taken = number; taken <= lines.Number(); ++taken)
                m_skippedLines.push_back(taken);
    }
    CloseSection();
    Close();
    return m_skippedLines.empty();
}

void CRegExportFile::CloseSection()
{
    if (m_sectionKey)
        RegCloseKey(m_sectionKey);
    m_sectionKey = nullptr;
}

std::wstring CRegExportFile::Substituted(const std::wstring &text)
{
    if (!m_substituting || (!RegSubstituteHookA && !RegSubstituteHookW))
        return text;
    std::string narrow = Narrow(text.data(), text.size(), 0);
    const char *result = Substitute(narrow.c_str(), int(narrow.size()));
    return Widen(result, strlen(result));
}

// Opens, creates or deletes the key of a section line; false when the line
// is malformed or the registry refused.
bool CRegExportFile::HandleSection(const std::wstring &line, size_t at)
{
    CloseSection();
    m_section = SECTION_FAILED;
    size_t close = Reg_SectionPathEnd(line, at);
    if (close == std::wstring::npos || close == at + 1)
        return false;
    std::wstring path = Substituted(line.substr(at + 1, close - at - 1));
    bool remove = !path.empty() && path[0] == '-';
    if (remove)
        path.erase(0, 1);
    // "HKCU\..." and the like name no root; they are not taken for a key
    // of that name below HKEY_CURRENT_USER either.
    if (StartsWithRootAbbreviation(path))
        return false;
    size_t rest = 0;
    HKEY root = ParseRoot(path, rest);
    std::wstring sub = path.substr(rest);
    if (!remove) {
        LONG result = RegCreateKeyExW(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess,
                                      nullptr, &m_sectionKey, nullptr);
        if (result != ERROR_SUCCESS) {
            m_sectionKey = nullptr;
            return false;
        }
        m_section = SECTION_OPEN;
        return true;
    }
    // "[-parent\key]" or "[-parent\key\]": the key goes with everything
    // below it; value lines after it are ignored.  A key right below a root
    // is deleted only when the path names that root.
    if (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    size_t last = sub.rfind('\\');
    bool belowRoot = last == std::wstring::npos;
    if (belowRoot ? rest == 0 || sub.empty() : last == 0 || last + 1 >= sub.size())
        return false;
    m_section = SECTION_DELETED;
    if (belowRoot)
        return DeleteTree(root, sub) == ERROR_SUCCESS;
    HKEY parent = nullptr;
    LONG result = RegOpenKeyExW(root, sub.substr(0, last).c_str(), 0, kReadAccess, &parent);
    if (result == ERROR_SUCCESS) {
        result = DeleteTree(parent, sub.substr(last + 1));
        RegCloseKey(parent);
    }
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool CRegExportFile::HandleValue(const std::wstring &line, size_t at, RegTextLines &lines)
{
    RegParsedValue value;
    // A value is read whole (with its continuation lines) before anything
    // is stored, so that a malformed one stores nothing.
    if (!ParseValue(line, at, lines, value))
        return false;
    if (m_section == SECTION_DELETED)
        return true;
    return m_section == SECTION_OPEN && ApplyValue(value);
}

bool CRegExportFile::ParseValue(std::wstring line, size_t at, RegTextLines &lines, RegParsedValue &value)
{
    size_t i = at + 1;
    if (line[at] == '"' && (!ReadQuoted(line, i, value.name) || value.name.size() > kMaxValueName))
        return false;
    i = SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '=')
        return false;
    i = SkipBlanks(line, i + 1);
    line = line.substr(0, i) + Substituted(line.substr(i));
    if (i >= line.size())
        return false;

    if (line[i] == '-') {
        value.remove = true;
        return AtEndOrComment(line, i + 1);
    }
    if (StartsNoCase(line, i, L"dword:")) {
        i += 6;
        DWORD number = 0;
        if (!ReadHexNumber(line, i, 8, number) || !AtEndOrComment(line, i))
            return false;
        value.type = REG_DWORD;
        value.data.assign(reinterpret_cast<const char *>(&number), sizeof number);
        return true;
    }
    if (StartsNoCase(line, i, L"hex")) {
        i += 3;
        value.type = REG_BINARY;
        if (i < line.size() && line[i] == '(') {
            ++i;
            if (!ReadHexNumber(line, i, 8, value.type) || i >= line.size() || line[i] != ')')
                return false;
            ++i;
        }
        if (i >= line.size() || line[i] != ':' || !ParseHexBytes(line, i + 1, lines, value.data))
            return false;
        // 8-bit text keeps string-typed data in its code page.
        if (!m_unicodeData && IsStringType(value.type))
            value.data = Bytes(Widen(value.data.data(), value.data.size()));
        return true;
    }
    if (line[i] == '"') {
        std::wstring text;
        ++i;
        // Only blanks or a comment may follow the closing quote.
        if (!ReadQuoted(line, i, text) || !AtEndOrComment(line, i))
            return false;
        value.type = REG_SZ;
        value.data = Bytes(text);
        value.data.append(sizeof(wchar_t), '\0');  // strings are stored with their terminator
        return true;
    }
    return false;
}

// Bytes of one or two hexadecimal digits separated by commas; a backslash
// continues the value on the next line.
bool CRegExportFile::ParseHexBytes(std::wstring line, size_t at, RegTextLines &lines, std::string &bytes)
{
    size_t i = at;
    bool afterComma = true;
    for (;;) {
        i = SkipBlanks(line, i);
        if (i >= line.size() || line[i] == ';')
            return true;
        if (line[i] == '\\') {
            if (!AtEndOrComment(line, i + 1))
                return false;
            bool tooLong = false;
            if (!lines.Next(line, tooLong))
                return true;
            if (tooLong)
                return false;
            line = Substituted(line);
            i = 0;
            afterComma = true;
            continue;
        }
        if (!afterComma)
            return false;
        DWORD byte = 0;
        if (!ReadHexNumber(line, i, 2, byte))
            return false;
        bytes += char(byte);
        i = SkipBlanks(line, i);
        afterComma = i < line.size() && line[i] == ',';
        if (afterComma)
            ++i;
    }
}

bool CRegExportFile::ApplyValue(const RegParsedValue &value)
{
    const wchar_t *name = value.name.c_str();
    if (value.remove) {
        LONG result = RegDeleteValueW(m_sectionKey, name);
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    // A non-zero unit after the data: the registry would otherwise count a
    // NUL that follows string data as part of it.
    std::string padded = value.data + "\x01\x01";
    return RegSetValueExW(m_sectionKey, name, 0, value.type, reinterpret_cast<const BYTE *>(padded.data()),
                          DWORD(value.data.size())) == ERROR_SUCCESS;
}

const char *CRegExportFile::Substitute(const char *text, int limit)
{
    int scanned = 0;
    bool found = false;
    while (scanned < limit && text[scanned] && text[scanned] != '\r' && text[scanned] != '\n') {
        if (text[scanned] == '$' && scanned + 1 < limit && (text[scanned + 1] == '(' || text[scanned + 1] == '$'))
            found = true;
        ++scanned;
    }
    if (!found)
        return text;

    std::string out;
    out.reserve(scanned + 16);
    for (int i = 0; i < scanned;) {
        if (text[i] == '$' && i + 1 < scanned && text[i + 1] == '$') {
            out += '$';
            i += 2;
            continue;
        }
        if (text[i] == '$' && i + 1 < scanned && text[i + 1] == '(') {
            int close = i + 2;
            while (close < scanned && close - (i + 2) <= kMaxSubstituteName && text[close] != ')')
                ++close;
            if (close < scanned && text[close] == ')') {
                std::string name(text + i + 2, close - i - 2);
                if (RegSubstituteHookA) {
                    if (const char *replacement = RegSubstituteHookA(name.c_str()))
                        out += replacement;
                } else if (RegSubstituteHookW && name.size() <= kMaxWideSubstituteName) {
                    std::wstring wide(name.size(), L'\0');
                    for (size_t k = 0; k < name.size(); ++k)
                        wide[k] = static_cast<unsigned char>(name[k]);
                    if (const wchar_t *replacement = RegSubstituteHookW(wide.c_str()))
                        for (const wchar_t *w = replacement; *w; ++w)
                            out += static_cast<char>(*w > 0xFF ? 0xFF : *w);
                }
                i = close + 1;
                continue;
            }
            // An unclosed reference stays as it is.
        }
        out += text[i++];
    }

    int needed = static_cast<int>(out.size()) + 1;
    if (m_substitutionSize < needed || m_substitutionSize < scanned + 512) {
        int size = std::max(needed, scanned + 512) + 256;
        char *buffer = static_cast<char *>(realloc(m_substitution, size));
        if (!buffer)
            return text;
        m_substitution = buffer;
        m_substitutionSize = size;
    }
    memcpy(m_substitution, out.c_str(), needed);
    return m_substitution;
}

// ---------------------------------------------------------------------------
// Export

namespace {

// Text as REGEDIT4 export writes it: in the ANSI code page, characters
// outside it as '?'.  Converted before escaping, so that no conversion can
// turn a character into a quote or a backslash after the escapes are set.
std::wstring InCodePage(const wchar_t *text, size_t length)
{
    std::string narrow = Narrow(text, length, WC_NO_BEST_FIT_CHARS);
    return Widen(narrow.data(), narrow.size());
}

// The text of one value line (without its line end) in the layout of the
// registry editor: string data in quotes when it is plain text, a DWORD as
// eight digits, everything else as hexadecimal bytes wrapped with
// backslashes.  REGEDIT4 text gets names and strings, and the data of
// string types, in the ANSI code page.
class ValueText {
public:
    ValueText(RegExportFormat format) : m_unicode(format == REGEXPORT_UNICODE) {}

    std::wstring Make(const wchar_t *name, DWORD type, const BYTE *data, DWORD size) const
    {
        std::wstring out;
        if (name) {
            out += L'"';
            AppendText(out, name, wcslen(name));
            out += L'"';
        } else {
            out += L'@';
        }
        out += L'=';
        const wchar_t *units = reinterpret_cast<const wchar_t *>(data);
        size_t count = size / sizeof(wchar_t);
        if (type == REG_SZ && IsPlainText(units, count, size)) {
            if (count > 0 && units[count - 1] == 0)
                --count;
            out += L'"';
            AppendText(out, units, count);
            out += L'"';
        } else if (type == REG_DWORD && size == 4) {
            DWORD value;
            memcpy(&value, data, 4);
            // Upper-case digits in REGEDIT4 text, lower-case as the registry
            // editor writes them in its own.
            out += L"dword:";
            AppendHexNumber(out, value, 8, m_unicode ? kLowerDigits : kUpperDigits);
        } else {
            std::string bytes(reinterpret_cast<const char *>(data), size);
            if (!m_unicode && IsStringType(type))
                bytes = Narrow(units, count, WC_NO_BEST_FIT_CHARS);
            AppendHex(out, type, bytes);
        }
        return out;
    }

private:
    // Appends the text as the format writes it, escaped.
    void AppendText(std::wstring &out, const wchar_t *text, size_t length) const
    {
        std::wstring written = m_unicode ? std::wstring(text, length) : InCodePage(text, length);
        AppendEscaped(out, written.data(), written.size());
    }

    // Text that a quoted string can carry: whole UTF-16 units, no NUL
    // before a final one.  (A NUL inside would end the string for every
    // reader of the file.)
    static bool IsPlainText(const wchar_t *units, size_t count, DWORD size)
    {
        if (size % sizeof(wchar_t) != 0)
            return false;
        for (size_t i = 0; i + 1 < count; ++i)
            if (units[i] == 0)
                return false;
        return true;
    }

    // "hex:" or "hex(type):" and the bytes after the value's name in `out`,
    // which holds the line from its start.
    static void AppendHex(std::wstring &out, DWORD type, const std::string &bytes)
    {
        if (type == REG_BINARY) {
            out += L"hex:";
        } else {
            out += L"hex(";
            AppendHexNumber(out, type, 1, kLowerDigits);
            out += L"):";
        }
        size_t column = out.size();
        for (size_t i = 0; i < bytes.size(); ++i) {
            AppendHexNumber(out, BYTE(bytes[i]), 2, kLowerDigits);
            if (i + 1 == bytes.size())
                break;
            out += L',';
            column += 3;
            if (column >= kHexWrapColumn) {
                out += kHexContinuation;
                column = kHexIndent;
            }
        }
    }

    bool m_unicode;
};

// A value read from a key, into a buffer that grows as needed.
struct ValueRead {
    std::vector<wchar_t> name = std::vector<wchar_t>(256);
    std::vector<BYTE> data = std::vector<BYTE>(256);
    DWORD type = 0;
    DWORD size = 0;
    DWORD nameLength = 0;
};

// The value at `index` (or the default value for index -1); the result of
// the registry call.
LONG ReadValue(HKEY key, int index, ValueRead &value)
{
    for (;;) {
        DWORD size = DWORD(value.data.size());
        BYTE *data = value.data.empty() ? nullptr : value.data.data();
        LONG result;
        if (index < 0) {
            result = RegQueryValueExW(key, nullptr, nullptr, &value.type, data, &size);
        } else {
            value.nameLength = DWORD(value.name.size());
            result = RegEnumValueW(key, DWORD(index), value.name.data(), &value.nameLength, nullptr, &value.type,
                                   data, &size);
        }
        if (result == ERROR_MORE_DATA || (result == ERROR_SUCCESS && !data && size > 0)) {
            // Grow to what the key holds now and ask again.
            DWORD longestName = 0, longestData = 0;
            RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                             &longestData, nullptr, nullptr);
            value.name.resize(std::max<size_t>(value.name.size(), longestName + 1));
            value.data.resize(std::max<size_t>({value.data.size() * 2, size_t(longestData), size_t(size), 16}));
            continue;
        }
        value.size = size;
        return result;
    }
}

} // namespace

bool CRegExportFile::ExportPath(const char *fileName, const char *keyPath, bool append, RegExportFormat format)
{
    if (!m_keys.Open(nullptr, keyPath, kReadFlags))
        return false;
    bool ok = ExportOpenKey(fileName, append, format);
    m_keys.CloseAll();
    return ok;
}

bool CRegExportFile::ExportKey(const char *fileName, HKEY root, const char *keyPath, bool append,
                               RegExportFormat format)
{
    if (!m_keys.Open(root, keyPath, kReadFlags))
        return false;
    bool ok = ExportOpenKey(fileName, append, format);
    m_keys.CloseAll();
    return ok;
}

bool CRegExportFile::ExportOpenKey(const char *fileName, bool append, RegExportFormat format)
{
    char path[4096];
    if (m_keys.GetLevel() < 0 || m_keys.GetPath(path, sizeof path, 0) != 0)
        return false;
    Close();
    if (!(append ? m_reader.OpenA(fileName, 1, true) : m_reader.OpenA(fileName, 2, false)))
        return false;
    m_open = true;
    m_format = format;
    m_writeFailed = false;
    if (!append && format == REGEXPORT_UNICODE) {
        static const BYTE kMark[2] = {0xFF, 0xFE};
        if (m_reader.Write(kMark, 2) != 2)
            m_writeFailed = true;
        WriteText(std::wstring(kHeaderUnicode) + L"\r\n");
    } else if (!append) {
        WriteText(kHeaderRegedit4);
    }
    std::wstring keyPath = Widen(path, strlen(path));
    bool complete = WriteTree(m_keys.GetKeyHandle(), keyPath);
    if (format == REGEXPORT_UNICODE)
        WriteText(L"\r\n");
    bool closed = Close();
    return complete && closed && !m_writeFailed;
}

// Writes a key and, depth first, every key below it; false when something
// could not be read.
bool CRegExportFile::WriteTree(HKEY key, std::wstring &path)
{
    bool complete = WriteKeyText(key, path);
    std::vector<wchar_t> name(256);
    for (DWORD i = 0;; ++i) {
        DWORD length = DWORD(name.size());
        LONG result = RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS) {
            complete = false;
            break;
        }
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name.data(), 0, kReadAccess, &sub) != ERROR_SUCCESS) {
            complete = false;
            continue;
        }
        size_t parentLength = path.size();
        path += L'\\';
        path.append(name.data(), length);
        complete = WriteTree(sub, path) && complete;
        path.resize(parentLength);
        RegCloseKey(sub);
    }
    return complete;
}

bool CRegExportFile::WriteKey()
{
    char path[4096];
    if (!m_open || m_keys.GetLevel() < 0 || m_keys.GetPath(path, sizeof path, 0) != 0)
        return false;
    return WriteKeyText(m_keys.GetKeyHandle(), Widen(path, strlen(path)));
}

bool CRegExportFile::WriteKeyText(HKEY key, const std::wstring &path)
{
    bool unicode = m_format == REGEXPORT_UNICODE;
    std::wstring text = unicode ? L"\r\n[" + path + L"]\r\n"
                                : L"\r\n\r\n[" + InCodePage(path.data(), path.size()) + L"]";
    ValueText values(m_format);
    ValueRead value;
    // The default value first; enumeration lists it too, under an empty name.
    bool complete = true;
    LONG result = ReadValue(key, -1, value);
    if (result == ERROR_SUCCESS)
        text += (unicode ? L"" : L"\r\n") + values.Make(nullptr, value.type, value.data.data(), value.size) +
                (unicode ? L"\r\n" : L"");
    else if (result != ERROR_FILE_NOT_FOUND)
        complete = false;
    for (int i = 0;; ++i) {
        result = ReadValue(key, i, value);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS) {
            complete = false;
            break;
        }
        if (value.nameLength == 0)
            continue;
        std::wstring name(value.name.data(), value.nameLength);
        text += (unicode ? L"" : L"\r\n") + values.Make(name.c_str(), value.type, value.data.data(), value.size) +
                (unicode ? L"\r\n" : L"");
    }
    WriteText(text);
    return complete;
}

void CRegExportFile::WriteText(const std::wstring &text)
{
    std::string bytes =
        m_format == REGEXPORT_UNICODE ? Bytes(text) : Narrow(text.data(), text.size(), WC_NO_BEST_FIT_CHARS);
    if (m_reader.Write(bytes.data(), int(bytes.size())) != int(bytes.size()))
        m_writeFailed = true;
}
