// The configuration import: registry export files "QW_Editor_*.reg" shipped
// beside the program seed the formats below the machine's format key, or,
// without the right to write it, below the user's.
//
// Each file is read whole and checked before anything is written: only
// its sections for the application key and the dictionary key (or keys
// below them) are applied, so that a configuration file cannot touch other
// parts of the registry; the sections left out are reported by their
// headers, and the lines the reader passed over by their numbers.
#pragma once

#include <string>
#include <vector>

// Imports every configuration file found: first in the program's folder,
// else in the "Editor" folder below the "Path" of the tool collection's key.
// With show, tells the user what was found and applied ("Meldung") and
// which files or sections were refused.  Returns the number of files applied.
int ImportConfigurations(int show);

// The same with the program's folder given (ending with a separator; null
// when it is not known).
int ConfigImport_FromFolder(const char *folder, int show);

// Whether the bytes of a configuration file are UTF-16 text (with or
// without its mark), as the reader tells it; if so, `text` receives its
// units, every character whole, without the mark and without an odd last
// byte.  8-bit text goes to the reader as it is.
bool ConfigImport_Utf16Text(const std::string &bytes, std::wstring &text);

// Section headers "[HKEY_LOCAL_MACHINE\SOFTWARE\QW..." and
// "[-HKEY_LOCAL_MACHINE\SOFTWARE\QW..." at the start of a line (after
// blanks), the 30 characters after the bracket in any letter case, become
// the same headers below HKEY_CURRENT_USER.  8-bit or UTF-16 text.
std::string ConfigImport_RewriteToUser(const std::string &text);
std::wstring ConfigImport_RewriteToUser(const std::wstring &text);

// The text of a configuration file with the sections it may apply.
template <class C> struct BasicConfigSections {
    std::basic_string<C> text;                  // the lines kept
    int kept = 0;                               // sections kept
    std::vector<std::basic_string<C>> refused;  // header lines of the sections left out
};
using ConfigSections = BasicConfigSections<char>;
using ConfigSectionsW = BasicConfigSections<wchar_t>;

// Keeps the lines before the first section header and the sections whose
// header is closed by ']' and names one of `keys` ("ROOT\path") or a key
// below it, in any letter case (the path read as the reader reads it, to
// the line's last ']'); every other section, its header and the lines up to
// the next header, is left out, but for its line breaks, so that lines keep
// their numbers.  8-bit or UTF-16 text.
ConfigSections ConfigImport_KeepSections(const std::string &text, const std::vector<std::string> &keys);
ConfigSectionsW ConfigImport_KeepSections(const std::wstring &text, const std::vector<std::wstring> &keys);

// What became of one configuration file.
struct ConfigFileResult {
    bool applied = false;              // read and accepted, not every section left out
    bool unreadable = false;           // not read, or its header not accepted: nothing applied
    std::vector<std::wstring> refused; // headers of the sections left out, every character kept
    std::vector<int> skippedLines;     // numbers of the lines the reader passed over (the file's own)

    bool Reported() const { return unreadable || !refused.empty() || !skippedLines.empty(); }
};

// The text of the "Fehler" box that reports a file: that nothing was
// applied, or which sections were left out and which lines passed over.
// The path, the headers and the lists are cut to a readable length; the
// text is UTF-16, so that a header of a UTF-16 file shows as written.
std::wstring ConfigImport_ReportText(const std::string &path, const ConfigFileResult &result);

// Whether the machine's format key can be opened for writing (created when
// missing).  A seam: tests put a function here that answers false.
extern bool (*ConfigImport_MachineWritable)();
