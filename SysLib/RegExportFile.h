// CRegExportFile: registry export text, read into the registry and written
// from it, in the format the system's registry editor reads and writes.
//
// Import accepts the headers "REGEDIT4", "Windows Registry Editor Version
// 5.00" and "CFGEDIT4", 8-bit text (the ANSI code page) or UTF-16LE text,
// sections "[path]" that open (and create) keys, "[-path]" that delete a key
// with its subtree, and value lines "name"=data or @=data with the data
// forms -, dword:, hex:, hex(type): and "text".  A path starts with a root
// name in full (HKEY_LOCAL_MACHINE); without one it is below
// HKEY_CURRENT_USER, and a short form such as HKCU is refused.  Names and strings take the
// escapes \\, \", \r and \n; type numbers are hexadecimal.  Under a
// "Version 5.00" header the bytes of hex(1), hex(2) and hex(7) data are
// UTF-16, under the others they are 8-bit text.  Text from a UTF-16 file
// reaches the registry unchanged.
//
// Export writes "REGEDIT4" text (8-bit, ANSI code page; characters outside
// it become '?') or, as the registry editor does by default, "Windows
// Registry Editor Version 5.00" text in UTF-16LE, in the registry editor's
// layout.
#pragma once

#include "SysLib/RegKeys.h"
#include "SysLib/TextBuffer.h"

#include <string.h>

#include <string>
#include <vector>

// Substitution hooks of CFGEDIT4 text: a name -> its replacement, or null.
typedef const char *(*RegSubstituteHookFnA)(const char *name);
typedef const wchar_t *(*RegSubstituteHookFnW)(const wchar_t *name);
extern RegSubstituteHookFnA RegSubstituteHookA;
extern RegSubstituteHookFnW RegSubstituteHookW;

// Copies `length` bytes of `source`, writing backslash, double quote, CR and
// LF as two-character escapes; stops when fewer than three bytes of room
// remain before the terminator.  Returns the length written.
int Reg_EscapeString(char *destination, int size, const char *source, int length);
// Decodes an escaped text (after an optional opening quote, up to a NUL, the
// closing quote or `length` output bytes).  The caller terminates.
int Reg_UnescapeString(char *destination, int length, const char *source);

// Where the path of a section line ends: at the line's last ']', since key
// names may hold ']' themselves.  `line` is the line without its end, `at`
// the position of its '['; npos when no ']' follows the '['.  Whoever
// checks a section before the import reads its path with this too.
template <class Text> size_t Reg_SectionPathEnd(const Text &line, size_t at)
{
    size_t close = line.rfind(']');
    return close == Text::npos || close <= at ? Text::npos : close;
}

// Text formats of the export.
enum RegExportFormat {
    REGEXPORT_REGEDIT4 = 0,  // "REGEDIT4", 8-bit text in the ANSI code page
    REGEXPORT_UNICODE = 1    // "Windows Registry Editor Version 5.00", UTF-16LE with its mark
};

class RegTextLines;
class RegParsedValue;

class CRegExportFile {
public:
    CRegExportFile();
    ~CRegExportFile();
    CRegExportFile(const CRegExportFile &) = delete;
    CRegExportFile &operator=(const CRegExportFile &) = delete;

    // The imports return true when the text was read, its header accepted
    // and every line applied.  On false, SkippedLines() tells why: empty when
    // the text could not be read or its header was rejected (nothing was
    // applied); otherwise the good lines were applied and it lists the
    // 1-based numbers of the lines that changed nothing: malformed lines,
    // lines the registry refused, value lines outside a section or under a
    // section that could not be opened.
    bool ImportFile(const char *fileName);
    // utf16: -1 detect, 0 8-bit, 1 UTF-16LE.
    bool ImportMemory(int length, const void *text, int utf16);
    bool ImportText(const char *text, int length) { return ImportMemory(length, text, 0); }
    bool Parse();
    const std::vector<int> &SkippedLines() const { return m_skippedLines; }

    // Export a key with its whole subtree; false when the key cannot be
    // opened, the file cannot be written, or a value or subkey could not be
    // read (what could be read is written all the same).  Appending writes
    // no header; the file should hold the same format.
    bool ExportPath(const char *fileName, const char *keyPath, bool append,
                    RegExportFormat format = REGEXPORT_REGEDIT4);
    bool ExportKey(const char *fileName, HKEY root, const char *keyPath, bool append,
                   RegExportFormat format = REGEXPORT_REGEDIT4);
    bool ExportOpenKey(const char *fileName, bool append, RegExportFormat format = REGEXPORT_REGEDIT4);
    // Writes the section and values of the key open in the key object to
    // the open export stream.
    bool WriteKey();
    bool Close();

    static int IsUtf16Text(const void *data, int length);
    const char *Substitute(const char *text, int limit);

    // The key object: ExportOpenKey writes the key open in it.
    CRegKeys &Keys() { return m_keys; }

private:
    enum SectionState { SECTION_NONE, SECTION_OPEN, SECTION_FAILED, SECTION_DELETED };

    bool OpenForImport(bool utf16);
    bool CheckHeader(RegTextLines &lines);
    bool HandleSection(const std::wstring &line, size_t at);
    bool HandleValue(const std::wstring &line, size_t at, RegTextLines &lines);
    bool ParseValue(std::wstring line, size_t at, RegTextLines &lines, RegParsedValue &value);
    bool ParseHexBytes(std::wstring line, size_t at, RegTextLines &lines, std::string &bytes);
    bool ApplyValue(const RegParsedValue &value);
    void CloseSection();
    std::wstring Substituted(const std::wstring &text);
    bool WriteTree(HKEY key, std::wstring &path);
    bool WriteKeyText(HKEY key, const std::wstring &path);
    void WriteText(const std::wstring &text);

    bool m_open;
    CRegKeys m_keys;
    CTextBuffer m_reader;
    char *m_substitution;
    int m_substitutionSize;
    bool m_substituting;  // CFGEDIT4 text with a substitution hook set
    bool m_unicodeData;   // "Version 5.00" text: string-typed hex data is UTF-16
    bool m_utf16Stream;   // the import stream holds UTF-16LE text
    SectionState m_section;
    HKEY m_sectionKey;
    std::vector<int> m_skippedLines;
    RegExportFormat m_format;
    bool m_writeFailed;
};
