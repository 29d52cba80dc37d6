// The line-pattern scanners: resource scripts, GSD, DFM, ACF, Python and
// batch files, on realistic texts and on the cases that decide a line.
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

TEST(LineScanners, ResourceScript)
{
    EXPECT_EQ(ListFixture("ScanProcRC", "sample.rc"),
              (std::vector<Section>{{"IDR_MAINFRAME (Icon)", 4},
                                    {"IDR_TEXTTYPE (Icon)", 5},
                                    {"IDR_MAINFRAME (Bitmap)", 7},
                                    {"IDR_MAINFRAME (ToolBar)", 9},
                                    {"IDR_MAINFRAME (Menu)", 15},
                                    {"IDR_MAINFRAME (Accelerators)", 23},
                                    {"IDD_ABOUTBOX (Dialog)", 28},
                                    {"IDD_GOTO (Dialog)", 35},
                                    {"IDD_GOTO (DlgInit)", 40},
                                    {"GUIDELINES (DesignInfo)", 45},
                                    {"VS_VERSION_INFO (VersionInfo)", 49}}));
}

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

TEST(LineScanners, GsdModules)
{
    EXPECT_EQ(ListFixture("ScanProcGSD", "sample.gsd"),
              (std::vector<Section>{{"8 DI DC24V", 6}, {"8 DO DC24V/0.5A", 9}, {"16 DI DC24V", 14}}));
}

TEST(LineScanners, DfmBlocks)
{
    EXPECT_EQ(ListFixture("ScanProcDFM", "sample.dfm"),
              (std::vector<Section>{{"StartUp", 2}, {"Main Loop", 3}}));
}

TEST(LineScanners, AcfLabels)
{
    // A one-letter label is a label like any other.
    EXPECT_EQ(ListFixture("ScanProcACF", "sample.acf"),
              (std::vector<Section>{{"Main_Loop", 0}, {"Read_Input", 2}, {"A", 5}}));
}

TEST(LineScanners, PythonFunctionsWithClassPrefix)
{
    EXPECT_EQ(ListFixture("ScanProcPY", "sample.py"),
              (std::vector<Section>{{"main", 3},
                                    {"Shape.area", 9},
                                    {"Shape.helper", 10},
                                    {"Shape.perimeter", 14},
                                    {"Circle.area", 18},
                                    {"standalone", 21},
                                    {"after_standalone", 24},
                                    {"still_no_prefix", 27},
                                    {"indented", 32}}));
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

TEST(LineScanners, BatchLabels)
{
    EXPECT_EQ(ListFixture("ScanProcBAT", "sample.bat"),
              (std::vector<Section>{{"usage", 4}, {"start", 8}, {"compile", 14}, {"clean_all", 19}}));
    EXPECT_EQ(EntryOf("ScanProcBAT", ":" + std::string(239, 'L')), std::string(63, 'L'));
    EXPECT_EQ(EntryOf("ScanProcBAT", ":" + std::string(240, 'L')), "");
}
