// Plays the editor's side of the scanner protocol: a text served line by
// line through the callback, the library loaded by name, and the calls the
// editor makes to query, attach, list and detach.
#pragma once

#include "Scan/ScanApi.h"

#include <windows.h>

#include <string>
#include <vector>

namespace scantest {

// A text held as separate lines.  The callback hands out each line without
// a terminator: guard bytes of identifier characters follow it, so a
// scanner that reads past the end of a line finds wrong text, not a NUL.
class ScanText {
public:
    static const char guard[];

    ScanText() = default;
    explicit ScanText(const std::vector<std::string> &lines) { SetLines(lines); }

    void SetLines(const std::vector<std::string> &lines);
    // Splits at CR LF, LF or CR, as the editor does on loading.
    void SetText(const std::string &text);
    void SetLine(int index, const std::string &text);
    void InsertLine(int index, const std::string &text);
    void RemoveLines(int index, int count);
    int LineCount() const { return (int)lines.size(); }
    // The text of a line; empty outside the text.
    std::string Line(int index) const;
    // How often the callback was asked for a line.
    int Reads() const { return reads; }
    // True when every guard after a line is still intact.
    bool GuardsIntact() const;

    static const char *__cdecl GetLine(void *context, int32_t line, int32_t *length);

private:
    std::vector<std::string> lines; // each line followed by its guard bytes
    int reads = 0;
};

// Reads a fixture below tests/fixtures/scan as lines.
std::vector<std::string> FixtureLines(const std::string &name);

// The built Scan.dll, loaded once for the test run.
HMODULE ScanModule();
// An export of Scan.dll by name; fails the calling test when missing.
ScanProc ScanExport(const char *name);

struct Section {
    std::string text;
    int line;
    bool operator==(const Section &other) const { return text == other.text && line == other.line; }
};
std::ostream &operator<<(std::ostream &out, const Section &section);

// One document's request on one export, driven as the editor drives it.
class ScanSession {
public:
    ScanSession(const char *exportName, ScanText &text);
    ~ScanSession();

    ScanRequest &Request() { return request; }
    int32_t Call(int32_t mode);
    int32_t Query(const char *scheme = "");
    void Attach(const char *scheme = "");
    void Detach();
    // Mode 1 with the given first changed line, then mode 2 until the
    // scanner ends, as the section command does.
    std::vector<Section> List(int32_t firstChangedLine = 0);
    // The margin text of one line after mode 3 (preset with its 1-based number).
    std::string Annotate(int line);
    // The status text of mode 5 or 6.
    std::string Status(int line, int column);
    std::string Selection(int anchorLine, int anchorColumn, int line, int column);

private:
    std::string StatusCall(int32_t mode, int line, int column);

    ScanProc proc;
    ScanText &text;
    ScanRequest request{};
    char buffer[64 + 8];
    char status[256 + 8];
    std::string schemeName;
};

// Attaches a fresh session of the export to the lines and lists them once.
std::vector<Section> ListText(const char *exportName, const std::vector<std::string> &lines);

// The same for a fixture below tests/fixtures/scan.
std::vector<Section> ListFixture(const char *exportName, const char *fixture);

} // namespace scantest
