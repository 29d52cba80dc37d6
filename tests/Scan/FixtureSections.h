// The sections a scanner fixture is expected to list, kept as data beside
// the fixture in "<fixture>.expected": lines starting with '#' are notes,
// the line "export <name>" names the export that scans the fixture, and
// every other line is "<0-based line> <entry text>".  A new fixture needs
// only such a file; the fixture test writes "<fixture>.new" in the same
// form with what the scanner listed whenever that differs.
#pragma once

#include "tests/Scan/ScanHarness.h"

#include <string>
#include <vector>

namespace scantest {

struct FixtureSections {
    std::vector<std::string> notes;  // the '#' lines, kept for the .new file
    std::string exportName;
    std::vector<Section> sections;
};

// Full path of a file in tests/fixtures/scan.
std::string ScanFixturePath(const std::string &name);

// The fixtures in tests/fixtures/scan: every file but the .expected and
// .new files beside them, sorted by name.
std::vector<std::string> ScanFixtures();

// Reads "<fixture>.expected"; false with the reason in `error` when the
// file is missing or a line is malformed.
bool ReadFixtureSections(const std::string &fixture, FixtureSections &into, std::string &error);

// The text of an expectations file holding `expected`.
std::string FormatFixtureSections(const FixtureSections &expected);

} // namespace scantest
