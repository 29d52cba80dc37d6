/*
 * Finds the scanner fixtures on disk and turns their expectation files into FixtureSections and
 * back. ReadFixtureSections sorts each line into note, export name or section and gives up with a
 * reason at the first line that fits none. FormatFixtureSections writes the same form, so a list
 * that differs can be saved and read again.
 */
#include "tests/Scan/FixtureSections.h"

#include "tests/Support/TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace scantest {

namespace {

const char kExportPrefix[] = "export ";

bool EndsWith(const std::string &text, const std::string &end)
{
    // The size check has to come first: for a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "<line> <text>": a decimal line number, one blank, the entry text as it is.
bool ParseSection(const std::string &line, Section &section)
{
    char *end = nullptr;
    long number = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || *end != ' ' || number < 0)
        return false;
    section.line = (int)number;
    section.text = end + 1;
    return true;
}

} // namespace

std::string ScanFixturePath(const std::string &name)
{
    return qwtest::FixturePath("scan\\" + name);
}

std::vector<std::string> ScanFixtures()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(ScanFixturePath("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name[0] != '.' && !EndsWith(name, ".expected") &&
            !EndsWith(name, ".new"))
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // The order of FindNextFile depends on the file system; sorting keeps the order of the tests
    // the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadFixtureSections(const std::string &fixture, FixtureSections &into, std::string &error)
{
    const std::string name = fixture + ".expected";
    std::string bytes;
    if (!qwtest::ReadFileBytes(ScanFixturePath(name), bytes)) {
        error = "no " + name + " beside the fixture: write one with the line \"" + kExportPrefix +
                "<scanner export>\", and the test writes what the scanner lists to " + fixture + ".new";
        return false;
    }
    // Cleared only once the file is read: a missing file leaves the caller's value alone, while a
    // malformed line leaves what was read before it.
    into = FixtureSections();
    int number = 0;
    for (const std::string &line : qwtest::TextLines(bytes)) {
        // Blank lines count too, so the number in the error is the 1-based line in the file.
        ++number;
        if (line.empty())
            continue;
        Section section;
        // Blank lines are skipped above, so there is a first character to look at. The sizeof
        // counts the closing NUL, hence the - 1: seven characters are cut from "export
        // ScanProcCS".
        if (line[0] == '#')
            into.notes.push_back(line);
        else if (line.compare(0, sizeof kExportPrefix - 1, kExportPrefix) == 0)
            into.exportName = line.substr(sizeof kExportPrefix - 1);
        else if (ParseSection(line, section))
            into.sections.push_back(section);
        else {
            error = name + " line " + std::to_string(number) + " is neither a note, the export nor a section: " + line;
            return false;
        }
    }
    if (into.exportName.empty()) {
        error = name + " names no export";
        return false;
    }
    return true;
}

// Notes come first, then the export, then the sections, wherever they stood in the file that was
// read; blank lines are not kept.
std::string FormatFixtureSections(const FixtureSections &expected)
{
    std::string text;
    for (const std::string &note : expected.notes)
        text += note + "\n";
    text += kExportPrefix + expected.exportName + "\n";
    for (const Section &section : expected.sections)
        text += std::to_string(section.line) + " " + section.text + "\n";
    return text;
}

} // namespace scantest
