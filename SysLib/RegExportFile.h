// CRegExportFile: registry export text, read into the registry and written
// from it.
//
// Import accepts the headers "REGEDIT4", "Windows Registry Editor Version
// 5.00" and "CFGEDIT4", 8-bit or UTF-16LE text, sections "[path]" that open
// (and create) keys, "[-path]" that delete a key with its subtree, and value
// lines "name"=data or @=data with the data forms -, dword:, hex:, hex(n):
// and "text".  Export writes REGEDIT4 text.
#pragma once

#include "SysLib/RegKeys.h"
#include "SysLib/TextBuffer.h"

#include <string.h>

#include <string>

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

class CRegExportFile {
public:
    CRegExportFile();
    ~CRegExportFile();
    CRegExportFile(const CRegExportFile &) = delete;
    CRegExportFile &operator=(const CRegExportFile &) = delete;

    bool ImportFile(const char *fileName);
    // utf16: -1 detect, 0 8-bit, 1 UTF-16LE.
    bool ImportMemory(int length, const void *text, int utf16);
    bool ImportText(const char *text, int length) { return ImportMemory(length, text, 0); }
    bool Parse();

    bool ExportPath(const char *fileName, const char *keyPath, bool append);
    bool ExportKey(const char *fileName, HKEY root, const char *keyPath, bool append);
    bool ExportOpenKey(const char *fileName, bool append);
    bool WriteKey();
    bool Close();

    static int IsUtf16Text(const void *data, int length);
    const char *Substitute(const char *text, int limit);

    // The key object: ExportOpenKey writes the key open in it.
    CRegKeys &Keys() { return m_keys; }

private:
    bool ReadTextLine(std::string &line, bool *more);
    bool CheckHeader();
    void HandleSection(const std::string &line, size_t at);
    void HandleValue(const std::string &line, size_t at);
    bool CollectHex(std::string line, size_t at, std::string &bytes);
    void WriteText(const char *text, int length);
    void WriteText(const char *text) { WriteText(text, static_cast<int>(strlen(text))); }
    void WriteValue(const char *name, const BYTE *data, DWORD size, DWORD type);

    bool m_open;
    CRegKeys m_keys;
    CTextBuffer m_reader;
    char *m_substitution;
    int m_substitutionSize;
    bool m_substituting;  // CFGEDIT4 text
    bool m_sectionOpen;   // value lines apply to the open section
    bool m_writeFailed;
};
