// The request protocol as the editor drives it through the DLL's exports.
#include "tests/Scan/ScanHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace scantest;

namespace {

// Must stay in name order: the ordinal test takes ordinal n from index n - 1, so ordinal 5 has to
// be ScanProcCS. A new export in the middle moves the ordinals after it.
const char *const allExports[] = {"ScanProcACF", "ScanProcASM", "ScanProcBAT",
                                  "ScanProcC",   "ScanProcCS",  "ScanProcDFM",
                                  "ScanProcGSD", "ScanProcPY",  "ScanProcRC"};
// These give no entries until they are attached, unlike ScanProcRC, which the tests below drive
// without an attach.
const char *const listExports[] = {"ScanProcASM", "ScanProcBAT", "ScanProcC", "ScanProcCS",
                                   "ScanProcPY"};

} // namespace

TEST(ScanProtocol, ExportsByNameAndOrdinalInNameOrder)
{
    HMODULE module = ScanModule();
    ASSERT_NE(module, nullptr);
    for (int ordinal = 1; ordinal <= 9; ++ordinal) {
        const char *name = allExports[ordinal - 1];
        FARPROC byName = GetProcAddress(module, name);
        EXPECT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, GetProcAddress(module, MAKEINTRESOURCEA(ordinal))) << name;
    }
    // "@4" is what 32-bit stdcall adds to the name of a function with four bytes of arguments.
    EXPECT_EQ(GetProcAddress(module, "ScanProcRC@4"), nullptr) << "exports are undecorated";
}

TEST(ScanProtocol, UnknownModesReturnZeroAndChangeNothing)
{
    ScanText text({"IDD_MAIN DIALOG 0, 0, 10, 10", "def f():", ":label"});
    for (const char *name : allExports) {
        ScanProc proc = ScanExport(name);
        ASSERT_NE(proc, nullptr);
        for (int32_t mode : {9, -1, 0x7FFFFFFF, (int32_t)0x80000000}) {
            ScanRequest request;
            // Every field holds junk, the pointers included, so a scanner that uses the callback,
            // buffer or state before it has checked the mode will most likely crash here. The copy
            // taken before the call shows any field it writes.
            std::memset(&request, 0xA5, sizeof request);
            request.mode = mode;
            ScanRequest before = request;
            EXPECT_EQ(proc(&request), 0) << name << " mode " << mode;
            EXPECT_EQ(std::memcmp(&request, &before, sizeof request), 0) << name << " mode " << mode;
        }
    }
}

TEST(ScanProtocol, QueryGivesTheCapabilities)
{
    ScanText text;
    const struct {
        const char *name;
        int32_t capabilities;
    } cases[] = {
        {"ScanProcACF", SCAN_CAP_LIST},
        {"ScanProcDFM", SCAN_CAP_LIST},
        {"ScanProcGSD", SCAN_CAP_LIST},
        {"ScanProcRC", SCAN_CAP_LIST},
        {"ScanProcCS", SCAN_CAP_LIST},
        // The list scanners that keep their lists between scans ask the
        // editor for the lowest changed line: given the line count of the
        // last scan instead, they would hand out their old lists after
        // edits (ListsAreKeptOnlyWhileTheTextIsUnchanged).
        {"ScanProcBAT", SCAN_CAP_LIST | SCAN_CAP_TRACK_CHANGES},
        {"ScanProcPY", SCAN_CAP_LIST | SCAN_CAP_TRACK_CHANGES},
        {"ScanProcC", SCAN_CAP_LIST | SCAN_CAP_TRACK_CHANGES},
    };
    for (const auto &entry : cases) {
        ScanSession session(entry.name, text);
        EXPECT_EQ(session.Query("C"), entry.capabilities) << entry.name;
        // 60 and 32 are the values that ScanSession::Query put in; a query must leave both as they
        // were.
        EXPECT_EQ(session.Request().bufferSize, 60) << entry.name;
        EXPECT_EQ(session.Request().lineLength, 32) << entry.name;
    }
}

TEST(ScanProtocol, LineScannerReadsEachLineOnceAndEndsPastTheText)
{
    ScanText text({"IDD_A DIALOG 0,0,1,1", "BEGIN", "IDD_B DIALOGEX 0,0,1,1"});
    ScanSession session("ScanProcRC", text);
    ScanRequest &request = session.Request();
    char buffer[64];
    request.buffer = buffer;
    request.bufferSize = 64;
    request.line = 17;

    EXPECT_EQ(session.Call(SCAN_MODE_FIRST), SCAN_RESULT_ENTRY);
    EXPECT_EQ(request.line, 0);
    EXPECT_EQ(request.foundLine, 0);
    EXPECT_STREQ(buffer, "IDD_A (Dialog)");
    // "BEGIN" is no entry, yet the call returns after this one line instead of searching on, so
    // the caller makes one call for each line.
    EXPECT_EQ(session.Call(SCAN_MODE_NEXT), SCAN_RESULT_NONE);
    EXPECT_EQ(request.line, 1);
    EXPECT_EQ(session.Call(SCAN_MODE_NEXT), SCAN_RESULT_ENTRY);
    EXPECT_EQ(request.foundLine, 2);
    EXPECT_STREQ(buffer, "IDD_B (Dialog)");
    EXPECT_EQ(session.Call(SCAN_MODE_NEXT), SCAN_RESULT_END);
    EXPECT_EQ(request.line, 3);
    EXPECT_EQ(text.Reads(), 4);
    EXPECT_EQ(request.state, nullptr) << "line scanners keep no state";
}

TEST(ScanProtocol, EntriesAreCutToTheBuffer)
{
    std::string name(70, 'N');
    ScanText text({name + " DIALOG 0,0,1,1"});
    ScanSession session("ScanProcRC", text);
    ScanRequest &request = session.Request();

    char buffer[72];
    std::memset(buffer, 'G', sizeof buffer);
    request.buffer = buffer;
    request.bufferSize = 64;
    ASSERT_EQ(session.Call(SCAN_MODE_FIRST), SCAN_RESULT_ENTRY);
    // 64 bytes hold 63 characters and the NUL, so the 70-character name is cut and " (Dialog)" is
    // lost altogether.
    EXPECT_EQ(std::string(buffer), name.substr(0, 63)) << "no room is left for the suffix";
    EXPECT_EQ(std::string(buffer + 64, 8), "GGGGGGGG");

    // Room for the NUL alone: the entry is still reported, with an empty text.
    request.bufferSize = 1;
    ASSERT_EQ(session.Call(SCAN_MODE_FIRST), SCAN_RESULT_ENTRY);
    EXPECT_STREQ(buffer, "");

    // Without a buffer the scan still runs and reports the line.
    request.buffer = nullptr;
    request.bufferSize = 64;
    ASSERT_EQ(session.Call(SCAN_MODE_FIRST), SCAN_RESULT_ENTRY);
    EXPECT_EQ(request.foundLine, 0);
    EXPECT_TRUE(text.GuardsIntact());
}

TEST(ScanProtocol, ListScannersWithoutStateEndAtOnce)
{
    ScanText text({":label", "def f():", "void f() {}", "class C { void M() {} }"});
    for (const char *name : listExports) {
        ScanSession session(name, text);
        // The session is not attached on purpose, so the state is null in all four calls.
        EXPECT_EQ(session.Call(SCAN_MODE_FIRST), SCAN_RESULT_END) << name;
        EXPECT_EQ(session.Call(SCAN_MODE_NEXT), SCAN_RESULT_END) << name;
        EXPECT_EQ(session.Call(SCAN_MODE_DETACH), 0) << name;
        EXPECT_EQ(session.Call(SCAN_MODE_DETACH), 0) << name << ": a second detach";
    }
}

TEST(ScanProtocol, AttachStoresStateAndDetachFreesIt)
{
    ScanText text({":one", ":two"});
    ScanSession session("ScanProcBAT", text);
    session.Attach();
    ASSERT_NE(session.Request().state, nullptr);
    EXPECT_EQ(session.List(), (std::vector<Section>{{"one", 0}, {"two", 1}}));
    session.Detach();
    // Goes through Call because the state is already null: a repeated detach must return 0 and
    // leave it so.
    EXPECT_EQ(session.Call(SCAN_MODE_DETACH), 0);
    EXPECT_EQ(session.Request().state, nullptr);
}

// The editor passes the lowest changed line at mode 1, or the line count of
// the last scan when nothing changed.
TEST(ScanProtocol, ListsAreKeptOnlyWhileTheTextIsUnchanged)
{
    ScanText text({":start", "echo", ":middle", "echo", ":end"});
    ScanSession session("ScanProcBAT", text);
    session.Attach();
    const std::vector<Section> all = {{"start", 0}, {"middle", 2}, {"end", 4}};
    EXPECT_EQ(session.List(0), all);

    int reads = text.Reads();
    // The text has five lines, so 5 is the line count of the last scan and means that nothing
    // changed.
    EXPECT_EQ(session.List(5), all) << "unchanged text: the old entries again";
    // Fewer than five reads rather than none: the scanner may still look at a line or so, for
    // instance to see whether the text has grown.
    EXPECT_LT(text.Reads() - reads, 5) << "unchanged text is not read again";

    text.SetLine(2, ":renamed");
    EXPECT_EQ(session.List(5), all) << "told that nothing changed, the old entries: so it asks for tracking";
    EXPECT_EQ(session.List(2), (std::vector<Section>{{"start", 0}, {"renamed", 2}, {"end", 4}}));

    text.RemoveLines(3, 2);
    EXPECT_EQ(session.List(3), (std::vector<Section>{{"start", 0}, {"renamed", 2}}))
        << "entries of deleted last lines are gone";

    text.InsertLine(3, ":grown");
    EXPECT_EQ(session.List(3), (std::vector<Section>{{"start", 0}, {"renamed", 2}, {"grown", 3}}));
}

TEST(ScanProtocol, HostileTextsNeitherCrashNorHang)
{
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937 random(20261214);
    std::vector<std::string> binary;
    for (int i = 0; i < 200; ++i) {
        // Up to 119 bytes of any value. NUL, CR and LF may be among them and stay inside the line,
        // because the lines are stored as given and not split.
        std::string line(random() % 120, '\0');
        for (char &c : line)
            c = (char)random();
        binary.push_back(line);
    }
    std::vector<std::string> punctuation;
    const char symbols[] = "{}()[];:=#\"'/*\\@~<>,.&|!?- \tabcAB_01";
    for (int i = 0; i < 300; ++i) {
        std::string line(random() % 60, ' ');
        // The - 1 leaves out the closing NUL, so these lines hold only characters that open, close
        // or separate something in the scanned languages.
        for (char &c : line)
            c = symbols[random() % (sizeof symbols - 1)];
        punctuation.push_back(line);
    }
    // From no line at all and one empty line to a single line of 200001 bytes and a text of
    // constructs that are begun and not finished.
    const std::vector<std::vector<std::string>> texts = {
        {},
        {""},
        {std::string(100000, 'x') + "(" + std::string(100000, '{')},
        {"class", "namespace", "\"", "'", "/*", "#define X \\", "@\"", "(", "{", "MOV", ":", "def"},
        binary,
        punctuation,
    };
    // The lists are not compared with anything. ListText itself fails on an overrun buffer, a
    // damaged guard, an unexpected result or a scan that does not end within its call limit.
    for (const auto &lines : texts) {
        for (const char *name : allExports)
            ListText(name, lines);
    }
}
