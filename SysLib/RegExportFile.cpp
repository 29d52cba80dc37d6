// CRegExportFile: registry export text import and export.
#include "SysLib/RegExportFile.h"

#include "SysLib/StreamFilter.h"
#include "TextLib/CaseMap.h"
#include "TextLib/NumParse.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

RegSubstituteHookFnA RegSubstituteHookA = nullptr;
RegSubstituteHookFnW RegSubstituteHookW = nullptr;

namespace {

const int kReaderSize = 0x8000;
// Longest logical line (and value) the import takes; longer lines are
// skipped whole instead of exhausting memory.
const size_t kMaxLine = 16 * 1024 * 1024;
// Value names longer than this make their line be skipped.
const size_t kMaxValueName = 259;
// Open flags of the import: create missing keys, 64-bit view first; read.
const DWORD kSectionFlags = 0x102;
const DWORD kReadFlags = 0x100;
// Longest name of a substitution reference; names given to the wide hook.
const int kMaxSubstituteName = 126;
const int kMaxWideSubstituteName = 63;
// REG_SZ data is escaped in pieces of this many bytes.
const int kEscapePiece = 512;

const char *const kHeaders[] = {"Windows Registry Editor Version 5.00", "REGEDIT4", "CFGEDIT4"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

size_t SkipBlanks(const std::string &text, size_t at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

bool StartsNoCase(const std::string &text, size_t at, const char *word)
{
    size_t length = strlen(word);
    return text.size() - at >= length && Str_CompareNoCaseNA(text.c_str() + at, word, static_cast<int>(length)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Escapes

int Reg_EscapeString(char *destination, int size, const char *source, int length)
{
    if (size <= 0)
        return 0;
    int n = 0;
    for (int i = 0; i < length && size - 1 - n >= 3; ++i) {
        char c = source[i];
        const char *escape = c == '\\' ? "\\\\" : c == '"' ? "\\\"" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : nullptr;
        if (escape) {
            destination[n++] = escape[0];
            destination[n++] = escape[1];
        } else {
            destination[n++] = c;
        }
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
      m_sectionOpen(false), m_writeFailed(false)
{
}

CRegExportFile::~CRegExportFile()
{
    Close();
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
    if (!m_reader.OpenA(fileName, 0, false))
        return false;
    m_open = true;
    BYTE head[16];
    int n = m_reader.Read(head, sizeof head);
    if (IsUtf16Text(head, n)) {
        bool mark = head[0] == 0xFF && head[1] == 0xFE;
        m_reader.Close();
        m_open = m_reader.OpenFilteredA(fileName, 0, false, &Utf16TextFilter);
        if (!m_open)
            return false;
        m_reader.Seek(mark ? 1 : 0, SEEK_SET);
    } else {
        m_reader.Seek(0, SEEK_SET);
    }
    return Parse();
}

bool CRegExportFile::ImportMemory(int length, const void *text, int utf16)
{
    Close();
    if (utf16 == -1)
        utf16 = IsUtf16Text(text, length);
    if (utf16 != 0 && utf16 != 1)
        return false;
    if (!m_reader.OpenMemory(const_cast<void *>(text), length, 0, utf16 ? &Utf16TextFilter : nullptr))
        return false;
    m_open = true;
    const BYTE *p = static_cast<const BYTE *>(text);
    if (utf16 && length >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        m_reader.Seek(1, SEEK_SET);
    return Parse();
}

// Reads the next line without its line end.  False when nothing is left.
bool CRegExportFile::ReadTextLine(std::string &line, bool *more)
{
    line.clear();
    *more = false;
    bool overlong = false;
    for (;;) {
        const BYTE *p = nullptr;
        int available = m_reader.Advance(0, &p, -1);
        if (available <= 0) {
            if (overlong)
                line.clear();
            return *more;
        }
        *more = true;
        int n = m_reader.LineLength(true, available);
        if (!overlong && line.size() + n <= kMaxLine)
            line.append(reinterpret_cast<const char *>(p), n);
        else
            overlong = true;
        if (n == available) {
            m_reader.Advance(n, nullptr, 0);  // the line goes on past the window
            continue;
        }
        bool carriageReturn = p[n] == '\r';
        int end = m_reader.LineLength(false, available);
        available = m_reader.Advance(end, &p, 1);
        // A CR at the end of the window may have its LF in the next one.
        if (carriageReturn && end == n + 1 && available > 0 && p[0] == '\n')
            m_reader.Advance(1, nullptr, 0);
        if (overlong)
            line.clear();
        return true;
    }
}

bool CRegExportFile::CheckHeader()
{
    const BYTE *p = nullptr;
    int available;
    int blanks;
    for (;;) {
        available = m_reader.Advance(0, &p, -1);
        if (available <= 0)
            return false;
        blanks = m_reader.SkipBlanks(true);
        if (blanks < available)
            break;
        m_reader.Advance(blanks, nullptr, 0);
    }
    available = m_reader.Advance(blanks, &p, 64);
    for (const char *header : kHeaders) {
        int length = static_cast<int>(strlen(header));
        if (available < length || Str_CompareNoCaseNA(reinterpret_cast<const char *>(p), header, length) != 0)
            continue;
        char next = available > length ? static_cast<char>(p[length]) : 0;
        if (available > length && !IsBlank(next) && next != '\r' && next != '\n')
            return false;
        m_substituting = header == kHeaders[2];
        m_reader.Advance(length, nullptr, 0);
        return true;
    }
    return false;
}

bool CRegExportFile::Parse()
{
    if (!m_open)
        return false;
    m_sectionOpen = false;
    m_substituting = false;
    if (!CheckHeader()) {
        Close();
        return false;
    }
    std::string line;
    bool more = false;
    while (ReadTextLine(line, &more)) {
        size_t at = 0;
        while (at < line.size() && (IsBlank(line[at]) || line[at] == 0))
            ++at;
        if (at >= line.size())
            continue;
        if (line[at] == '[')
            HandleSection(line, at);
        else if ((line[at] == '"' || line[at] == '@') && m_sectionOpen)
            HandleValue(line, at);
    }
    m_keys.CloseAll();
    Close();
    return true;
}

void CRegExportFile::HandleSection(const std::string &line, size_t at)
{
    m_keys.CloseAll();
    m_sectionOpen = false;
    size_t close = line.find(']', at + 1);
    if (close == std::string::npos)
        return;  // value lines up to the next valid section are ignored
    std::string path = line.substr(at + 1, close - at - 1);
    if (m_substituting && (RegSubstituteHookA || RegSubstituteHookW))
        path = Substitute(path.c_str(), static_cast<int>(path.size()));
    if (path.empty() || path[0] != '-') {
        m_sectionOpen = m_keys.Open(nullptr, path.c_str(), kSectionFlags);
        return;
    }
    // "[-parent\key]" deletes the key with everything below it.
    std::string target = path.substr(1);
    size_t last = target.rfind('\\');
    if (last == std::string::npos || last == 0 || last + 1 >= target.size())
        return;
    if (m_keys.Open(nullptr, target.substr(0, last).c_str(), kReadFlags))
        m_keys.DeleteKey(target.substr(last + 1).c_str());
    m_keys.CloseAll();
}

void CRegExportFile::HandleValue(const std::string &line, size_t at)
{
    std::string nameText;
    const char *name = nullptr;
    size_t i;
    if (line[at] == '@') {
        i = at + 1;
    } else {
        size_t close = line.find('"', at + 1);
        if (close == std::string::npos || close - at - 1 > kMaxValueName)
            return;
        nameText = line.substr(at + 1, close - at - 1);
        name = nameText.c_str();
        i = close + 1;
    }
    i = SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '=')
        return;
    i = SkipBlanks(line, i + 1);
    if (i >= line.size())
        return;
    bool substitute = m_substituting && (RegSubstituteHookA || RegSubstituteHookW);

    if (line[i] == '-') {
        m_keys.DeleteValue(name);
    } else if (StartsNoCase(line, i, "dword:")) {
        std::string digits = line.substr(i + 6);
        if (substitute)
            digits = Substitute(digits.c_str(), static_cast<int>(digits.size()));
        int used = 0;
        int value = Num_ParseIntA(digits.c_str(), 16 | NUM_NO_MINUS | NUM_NO_LEADING_SPACE, &used);
        if (used > 0)
            m_keys.SetDword(static_cast<DWORD>(value), name);
    } else if (StartsNoCase(line, i, "hex")) {
        size_t j = i + 3;
        DWORD type = REG_BINARY;
        if (j < line.size() && line[j] == '(') {
            size_t close = line.find(')', j + 1);
            if (close == std::string::npos)
                return;
            std::string number = line.substr(j + 1, close - j - 1);
            type = static_cast<DWORD>(Num_ParseIntA(number.c_str(), NUM_MODE_PREFIX, nullptr));
            j = close + 1;
        }
        if (j >= line.size() || line[j] != ':')
            return;
        std::string rest = line.substr(j + 1);
        if (substitute)
            rest = Substitute(rest.c_str(), static_cast<int>(rest.size()));
        std::string bytes;
        CollectHex(rest, 0, bytes);
        // The registry lengthens string-typed data by a NUL that directly
        // follows it; a different byte after the data keeps the count exact.
        std::string data = bytes + '\x01';
        m_keys.SetValue(data.data(), static_cast<DWORD>(bytes.size()), name, type);
    } else if (line[i] == '"') {
        std::string text = line.substr(i);
        if (substitute)
            text = Substitute(text.c_str(), static_cast<int>(text.size()));
        std::string value(text.size() + 1, '\0');
        int length = Reg_UnescapeString(&value[0], static_cast<int>(text.size()), text.c_str());
        m_keys.SetValue(value.data(), static_cast<DWORD>(length), name, REG_SZ);
    }
}

// Collects the bytes of a hex value from `at` on, following continuation
// lines ended by a backslash.
bool CRegExportFile::CollectHex(std::string line, size_t at, std::string &bytes)
{
    size_t i = at;
    for (;;) {
        i = SkipBlanks(line, i);
        size_t run = 0;
        while (i + run < line.size() && IsHexDigit(line[i + run]))
            ++run;
        if (run == 0)
            return true;
        if (bytes.size() >= kMaxLine)
            return false;
        bytes += static_cast<char>(Num_ParseHexNA(line.c_str() + i, static_cast<int>(run)) & 0xFF);
        i += run;
        char c = i < line.size() ? line[i] : 0;
        if (c == ',') {
            i = SkipBlanks(line, i + 1);
            c = i < line.size() ? line[i] : 0;
            if (c != '\\')
                continue;
        }
        if (c != '\\')
            return true;
        bool more = false;
        if (!ReadTextLine(line, &more))
            return true;
        if (m_substituting && (RegSubstituteHookA || RegSubstituteHookW))
            line = Substitute(line.c_str(), static_cast<int>(line.size()));
        i = 0;
    }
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
                    std::wstring wide(name.begin(), name.end());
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

bool CRegExportFile::ExportPath(const char *fileName, const char *keyPath, bool append)
{
    if (!m_keys.Open(nullptr, keyPath, kReadFlags))
        return false;
    bool ok = ExportOpenKey(fileName, append);
    m_keys.CloseAll();
    return ok;
}

bool CRegExportFile::ExportKey(const char *fileName, HKEY root, const char *keyPath, bool append)
{
    if (!m_keys.Open(root, keyPath, kReadFlags))
        return false;
    bool ok = ExportOpenKey(fileName, append);
    m_keys.CloseAll();
    return ok;
}

bool CRegExportFile::ExportOpenKey(const char *fileName, bool append)
{
    if (m_keys.GetLevel() < 0)
        return false;
    Close();
    if (!(append ? m_reader.OpenA(fileName, 1, true) : m_reader.OpenA(fileName, 2, false)))
        return false;
    m_open = true;
    m_writeFailed = false;
    if (!append)
        WriteText("REGEDIT4");

    // Depth first; a subkey that cannot be opened, or lies deeper than the
    // key stack reaches, makes the export incomplete but not shorter.
    bool complete = true;
    int base = m_keys.GetLevel();
    m_keys.ResetSubKeyEnum();
    complete = WriteKey() && complete;
    for (;;) {
        if (m_keys.GetLevel() >= REGKEYS_MAX_LEVEL) {
            if (m_keys.GetSubKeyCount() > 0)
                complete = false;
        } else if (m_keys.EnumSubKey(REGKEYS_NEXT)) {
            if (m_keys.OpenSubKey(REGKEYS_NEXT, true))
                complete = WriteKey() && complete;
            else
                complete = false;
            continue;
        } else if (m_keys.GetLastError() != ERROR_NO_MORE_ITEMS) {
            complete = false;
        }
        if (m_keys.GetLevel() == base)
            break;
        m_keys.CloseKey();
    }
    bool closed = Close();
    return complete && closed && !m_writeFailed;
}

void CRegExportFile::WriteText(const char *text, int length)
{
    if (m_reader.Write(text, length) != length)
        m_writeFailed = true;
}

bool CRegExportFile::WriteKey()
{
    char path[4096];
    if (m_keys.GetPath(path, sizeof path, 0) != 0)
        return false;
    WriteText("\r\n\r\n[");
    WriteText(path);
    WriteText("]");

    bool ok = true;
    void *data = nullptr;
    // The default value first, then the named values; enumeration lists the
    // default value too, under an empty name.
    if (m_keys.QueryValueAlloc(&data, nullptr, REG_BINARY)) {
        WriteValue(nullptr, static_cast<BYTE *>(data), m_keys.GetValueSize(), m_keys.GetValueType());
        free(data);
    }
    for (int i = 0;; ++i) {
        const char *enumerated = m_keys.EnumValue(i);
        if (!enumerated) {
            if (m_keys.GetLastError() != ERROR_NO_MORE_ITEMS)
                ok = false;
            break;
        }
        std::string name(enumerated, m_keys.GetNameLength());
        if (name.empty())
            continue;
        if (!m_keys.QueryValueAlloc(&data, name.c_str(), REG_BINARY)) {
            ok = false;
            continue;
        }
        WriteValue(name.c_str(), static_cast<BYTE *>(data), m_keys.GetValueSize(), m_keys.GetValueType());
        free(data);
    }
    return ok;
}

void CRegExportFile::WriteValue(const char *name, const BYTE *data, DWORD size, DWORD type)
{
    std::string out = "\r\n";
    if (name)
        out += std::string("\"") + name + "\"";
    else
        out += '@';
    char number[32];
    if (type == REG_SZ) {
        // Strings are stored with or without their terminator; only a final
        // NUL is dropped.
        DWORD length = size > 0 && data[size - 1] == 0 ? size - 1 : size;
        out += "=\"";
        char escaped[2 * kEscapePiece + 8];
        for (DWORD at = 0; at < length; at += kEscapePiece) {
            int piece = static_cast<int>(std::min<DWORD>(kEscapePiece, length - at));
            int n = Reg_EscapeString(escaped, sizeof escaped, reinterpret_cast<const char *>(data) + at, piece);
            out.append(escaped, n);
        }
        out += '"';
    } else if (type == REG_DWORD && size == 4) {
        DWORD value;
        memcpy(&value, data, 4);
        snprintf(number, sizeof number, "=dword:%08lX", static_cast<unsigned long>(value));
        out += number;
    } else {
        if (type == REG_BINARY)
            out += "=hex:";
        else {
            snprintf(number, sizeof number, "=hex(%lu):", static_cast<unsigned long>(type));
            out += number;
        }
        int nameLength = name ? static_cast<int>(strlen(name)) : 0;
        int budget = name ? (71 - nameLength) / 3 : (73 - nameLength) / 3;
        for (DWORD i = 0; i < size; ++i) {
            snprintf(number, sizeof number, "%02x", data[i]);
            out += number;
            if (i + 1 < size) {
                out += ',';
                if (--budget == 0) {
                    out += "\\\r\n  ";
                    budget = 25;
                }
            }
        }
    }
    WriteText(out.data(), static_cast<int>(out.size()));
}
