// The line-pattern scanners: resource scripts, GSD, DFM, ACF, Python and
// batch files, on the cases that decide a line (their realistic texts are
// fixtures with expected sections, tests/Scan/ScanFixturesTest.cpp).
#include "tests/Scan/ScanHarness.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// The entry of a one-line text, or "" when the line is none.
std::string EntryOf(const char *exportName, const std::string &line)
{
    std::vector<Section> sections = ListText(exportName, {line});
    return sections.empty() ? "" : sections[0].text;
}

} // namespace

TEST(LineScanners, ResourceKeywordIsAWholeWordInCapitals)
{
    const struct {
        const char *line;
        const char *entry;
    } cases[] = {
        {"IDD_MAIN DIALOG", "IDD_MAIN (Dialog)"},
        {"\t101\tICON\t\"res\\\\app.ico\"", "101 (Icon)"},
        {"IDD_MAIN Dialog", ""},
        {"IDD_MAIN DIALOGS", ""},
        {"IDD_MAIN DIALOG\xA9", ""},
        {"IDD_MAIN", ""},
        {"\"IDD\" DIALOG", ""},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(EntryOf("ScanProcRC", entry.line), entry.entry) << entry.line;
}

TEST(LineScanners, PythonEntriesHoldAtMost255Bytes)
{
    std::string longClass(250, 'C');
    std::string fitting(200, 'F');
    ScanText text({"class " + longClass + ":", "    def method(self):", "class " + fitting + ":",
                   "    def " + std::string(54, 'm') + "(self):",
                   "    def " + std::string(55, 'm') + "(self):"});
    ScanSession session("ScanProcPY", text);
    session.Attach();
    EXPECT_EQ(session.List(), (std::vector<Section>{{fitting.substr(0, 63), 3}}))
        << "no entry under a prefix that leaves no room; 255 bytes fit, 256 do not";
}

TEST(LineScanners, BatchLabelsUpTo239Bytes)
{
    EXPECT_EQ(EntryOf("ScanProcBAT", ":" + std::string(239, 'L')), std::string(63, 'L'));
    EXPECT_EQ(EntryOf("ScanProcBAT", ":" + std::string(240, 'L')), "");
}
