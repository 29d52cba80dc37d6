// The document's scanner binding, driven against the recording scanner
// library: the order of the request modes, the section commands, the
// lowest changed line, margin annotations, and libraries that are missing,
// broken, lack the export or answer with nonsense.
#include "Editor/App/MainFrm.h"
#include "Editor/App/StatusPanes.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/Sections/ScanBinding.h"
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/ScanRecorder/ScanRecorder.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"
#include "tests/TextLib/AllocFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

class ScanBinding : public FormatRegistry {
protected:
    void SetUp() override
    {
        FormatRegistry::SetUp();
        m_recorder = LoadLibraryA((BinDir() + "\\ScanRecorder.dll").c_str());
        ASSERT_NE(nullptr, m_recorder);
        m_setup = reinterpret_cast<ScanRecorderSetupProc>(
            reinterpret_cast<void *>(GetProcAddress(m_recorder, "ScanRecorder_Setup")));
        m_log = reinterpret_cast<ScanRecorderLogProc>(
            reinterpret_cast<void *>(GetProcAddress(m_recorder, "ScanRecorder_Log")));
        ASSERT_TRUE(m_setup && m_log);
        Setup(SCAN_CAP_LIST, {{"foo", 5}, {"Foo", 2}, {"bar", 8}});
        m_view = new CTextView;
        m_view->LoadSettings(kFormatTestApp, 0);
        // The document lives in the fixture: losing its view must not
        // make it delete itself.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
        for (int line = 0; line < 10; ++line)
            ASSERT_GE(m_view->InsertLine(line, "int x;", 6), 0);
    }
    void TearDown() override
    {
        m_doc.DetachScanner();
        if (m_view) {
            m_doc.RemoveView(m_view);
            delete m_view;
        }
        if (m_recorder)
            FreeLibrary(m_recorder);
        FormatRegistry::TearDown();
    }
    // A format "Rec" with the scanner values given.
    void ImportFormat(const char *dll, const char *scan, int start)
    {
        Import(std::string("HKLM:Rec\n\"Letters\"=\"_\"\n\"Dll\"=\"") + dll + "\"\n\"DllScan\"=\"" + scan +
               "\"\n\"DllStart\"=dword:0000000" + (start ? "1" : "0") + "\n");
    }
    void Setup(int capabilities, const std::vector<std::pair<const char *, int>> &entries, void *icon = nullptr,
               int margin = 32)
    {
        std::vector<const char *> names;
        std::vector<int32_t> lines;
        for (const auto &entry : entries) {
            names.push_back(entry.first);
            lines.push_back(entry.second);
        }
        m_setup(capabilities, margin, icon, (int32_t)entries.size(), names.data(), lines.data());
    }
    std::string Log(int32_t *firstLine = nullptr) { return m_log(firstLine); }
    int CaretLine() const { return m_view->GetCursorPos().y; }

    HMODULE m_recorder = nullptr;
    ScanRecorderSetupProc m_setup = nullptr;
    ScanRecorderLogProc m_log = nullptr;
    CTextDoc m_doc;
    CTextView *m_view = nullptr;
};

// Runs `action` and answers the one message box it must show; returns the
// box's texts.
std::string AnswerErrorBox(const std::function<void()> &action)
{
    std::string texts;
    DialogDriver driver([&](DialogDriver &d) {
        HWND box = d.WaitDialog("Fehler");
        if (!box)
            return;
        texts = d.AllTexts(box);
        d.Click(box, IDOK);
        d.WaitGone(box);
    });
    action();
    EXPECT_EQ("", driver.Join());
    return texts;
}

// The index of the scanner's pane in the status bar, -1 when it has none.
int ScannerPane(const CStatusBar &bar)
{
    for (int i = 0; i < bar.GetCount(); ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        bar.GetPaneInfo(i, id, style, width);
        if (id == SCAN_PANE_ID)
            return i;
    }
    return -1;
}

} // namespace

TEST_F(ScanBinding, AttachesAtTheFirstSectionCommandAndDetachesBeforeEveryRebinding)
{
    ImportFormat("ScanRecorder.dll", "ScanRecord", 0);
    m_doc.SelectFormat("Rec");
    EXPECT_EQ(SCAN_BIND_CONFIGURED, m_doc.bindState);
    EXPECT_EQ("", Log()); // not loaded before it is needed

    m_doc.ScanSections(SCAN_SECTIONS_NEXT);
    EXPECT_EQ("071222", Log()); // query, attach, then the list
    EXPECT_EQ(SCAN_BIND_ATTACHED, m_doc.bindState);

    // Selecting a format detaches first; the next command binds again.
    Setup(SCAN_CAP_LIST, {});
    m_doc.SelectFormat("Rec");
    EXPECT_EQ("8", Log());
    m_doc.ScanSections(SCAN_SECTIONS_NEXT);
    EXPECT_EQ("8071", Log());

    // A new text (and opening another file) detaches the state.
    Setup(SCAN_CAP_LIST, {});
    ASSERT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ("8", Log());
    EXPECT_EQ(SCAN_BIND_NONE, m_doc.bindState);
}

TEST_F(ScanBinding, StartsAtOnceWhenTheFormatSaysSo)
{
    ImportFormat("ScanRecorder.dll", "ScanRecord", 1);
    m_doc.SelectFormat("Rec");
    EXPECT_EQ("07", Log());
    EXPECT_EQ(SCAN_BIND_ATTACHED, m_doc.bindState);
    // Attaching again detaches the state before.
    m_doc.AttachScanner();
    EXPECT_EQ("0787", Log());
}

TEST_F(ScanBinding, NextAndPreviousMoveThroughTheSections)
{
    ImportFormat("ScanRecorder.dll", "ScanRecord", 0);
    m_doc.SelectFormat("Rec");
    m_view->MoveCursor(3, 0, false);
    const struct {
        int kind;
        int line;
    } steps[] = {
        {SCAN_SECTIONS_NEXT, 2},     {SCAN_SECTIONS_NEXT, 5},     {SCAN_SECTIONS_NEXT, 8},
        {SCAN_SECTIONS_NEXT, 8},     // nothing after the last
        {SCAN_SECTIONS_PREVIOUS, 5}, {SCAN_SECTIONS_PREVIOUS, 2},
        {SCAN_SECTIONS_PREVIOUS, 2}, // nothing before the first
    };
    for (const auto &step : steps) {
        m_doc.ScanSections(step.kind);
        EXPECT_EQ(step.line, CaretLine());
        EXPECT_EQ(3, m_view->GetCursorPos().x); // the column stays
    }
}

TEST(ScanBindingSections, SortByTextThenLineAndFindNeighbours)
{
    CStringChain list(sizeof(int32_t));
    const struct {
        const char *text;
        int32_t line;
    } entries[] = {{"foo", 9}, {"bar", 4}, {"Foo", 1}, {"FOO", 5}, {"Bar", 2}};
    for (const auto &entry : entries)
        list.Insert(entry.text, -1, &entry.line);
    list.Sort(0, list.GetCount(), CompareSections);
    const int expected[] = {2, 4, 1, 5, 9};
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(expected[i], list.GetUserInt(i)) << i;

    EXPECT_EQ(4, ScanBinding_NeighbourLine(list, 2, true));
    EXPECT_EQ(1, ScanBinding_NeighbourLine(list, 2, false));
    EXPECT_EQ(-1, ScanBinding_NeighbourLine(list, 9, true));
    EXPECT_EQ(-1, ScanBinding_NeighbourLine(list, 1, false));
}

TEST_F(ScanBinding, EverySectionCountsUpToTheCallBound)
{
    // All sections but the last lie on line 1, the last on line 9: next
    // from line 5 reaches it only when the list holds it.  A scanner with
    // more entries than calls allowed is stopped at the bound.
    const struct {
        int entries;
        int callsMade; // SCAN_MODE_FIRST and SCAN_MODE_NEXT calls
        int caretLine; // after next from line 5
    } cases[] = {
        {1400, 1401, 9},
        {SCAN_LIST_CALLS_MAX, SCAN_LIST_CALLS_MAX, 9},
        {SCAN_LIST_CALLS_MAX + 1, SCAN_LIST_CALLS_MAX, 5},
    };
    for (const auto &c : cases) {
        std::vector<std::pair<const char *, int>> many(c.entries, {"f", 1});
        many.back().second = 9;
        ImportFormat("ScanRecorder.dll", "ScanRecord", 0);
        m_doc.SelectFormat("Rec");
        Setup(SCAN_CAP_LIST, many);
        m_view->MoveCursor(0, 5, false);
        m_doc.ScanSections(SCAN_SECTIONS_NEXT);
        // Query, attach, one SCAN_MODE_FIRST, then SCAN_MODE_NEXT only.
        const std::string log = Log();
        EXPECT_EQ(size_t(2 + c.callsMade), log.size()) << c.entries;
        EXPECT_EQ(0, log.compare(0, 3, "071")) << c.entries;
        EXPECT_EQ(std::string::npos, log.find_first_not_of('2', 3)) << c.entries;
        EXPECT_EQ(c.caretLine, CaretLine()) << c.entries;
    }
}

TEST_F(ScanBinding, AListThatFindsNoMemorySaysSoAndMovesNothing)
{
    std::vector<std::pair<const char *, int>> many(20000, {"f", 1});
    many.back().second = 9;
    Setup(SCAN_CAP_LIST, many);
    ImportFormat("ScanRecorder.dll", "ScanRecord", 0);
    m_doc.SelectFormat("Rec");
    m_view->MoveCursor(0, 5, false);
    // The list's table of 20,000 entries needs more than 64 KB in both
    // builds.
    std::string texts = AnswerErrorBox([&] {
        CAllocFailure noMemory(64 * 1024);
        m_doc.ScanSections(SCAN_SECTIONS_NEXT);
    });
    EXPECT_NE(std::string::npos, texts.find("nicht genug Speicher")) << texts;
    EXPECT_EQ(5, CaretLine());
    // The changed lines stay for the next scan, which then finds them all.
    int32_t firstLine = -1;
    m_doc.ScanSections(SCAN_SECTIONS_NEXT);
    Log(&firstLine);
    EXPECT_EQ(0, firstLine);
    EXPECT_EQ(9, CaretLine());
}

TEST_F(ScanBinding, ListsRescanFromTheLowestChangedLine)
{
    ImportFormat("ScanRecorder.dll", "ScanRecord", 0);
    m_doc.SelectFormat("Rec");
    m_view->MoveCursor(0, 9, false);
    int32_t firstLine = -1;
    m_doc.ScanSections(SCAN_SECTIONS_PREVIOUS);
    Log(&firstLine);
    EXPECT_EQ(0, firstLine);
    ASSERT_EQ(8, CaretLine());

    // Nothing changed: the scan starts after the text.  Edits in lines 6
    // and 7 start it at 6, also for a scanner that did not ask for tracking.
    m_doc.ScanSections(SCAN_SECTIONS_PREVIOUS);
    Log(&firstLine);
    EXPECT_EQ(m_view->GetLineStore().GetCount(), firstLine);
    ASSERT_GE(m_view->InsertTextZ("y", 0, 7, 0), 0);
    ASSERT_GE(m_view->InsertTextZ("z", 0, 6, 0), 0);
    m_doc.ScanSections(SCAN_SECTIONS_PREVIOUS);
    Log(&firstLine);
    EXPECT_EQ(6, firstLine);
}

TEST_F(ScanBinding, AnnotatesTheMarginWithTheScannersIconOrNone)
{
    Setup(SCAN_CAP_LIST | SCAN_CAP_ANNOTATE | SCAN_CAP_INVALIDATE_ANNOTATE, {}, nullptr, 40);
    ImportFormat("ScanRecorder.dll", "ScanRecord", 1);
    m_doc.SelectFormat("Rec");
    EXPECT_EQ(40, m_view->GetNumberMarginWidth());
    char text[64] = "4";
    HICON icon = reinterpret_cast<HICON>(1);
    ScanAnnotateLineHook(m_view, reinterpret_cast<INT_PTR>(&m_doc), 3, text, sizeof text, &icon);
    EXPECT_STREQ("4*", text);
    // The scanner drew no icon: none, not what the request held before.
    EXPECT_EQ(nullptr, icon);
    EXPECT_EQ("0743", Log());

    HICON scannerIcon = LoadIcon(nullptr, IDI_APPLICATION);
    Setup(SCAN_CAP_LIST | SCAN_CAP_ANNOTATE, {}, scannerIcon, 40);
    m_doc.SelectFormat("Rec");
    ScanAnnotateLineHook(m_view, reinterpret_cast<INT_PTR>(&m_doc), 3, text, sizeof text, &icon);
    EXPECT_EQ(scannerIcon, icon);
}

TEST_F(ScanBinding, The8051ScannerCountsCyclesInTheMarginAndInItsPane)
{
    // The main window with its status bar, whose user panes are set up.
    CWinApp app;
    CMainFrame *frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Scan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
    app.m_pMainWnd = frame;
    const UINT user[] = {5, 0};
    StatusPaneList userList = {user, nullptr, -1};
    StatusPanes_Send(frame->m_hWnd, STATUS_PANES_SET_USER, reinterpret_cast<LPARAM>(&userList));

    const char *lines[] = {"  nop", "  mul ab", "  nop"};
    for (int line = 0; line < 3; ++line)
        ASSERT_GE(m_view->SetLineText(lines[line], line, 0), 0);
    Import("HKLM:A51\n\"Letters\"=\"_\"\n\"Dll\"=\"Scan.dll\"\n\"DllScan\"=\"ScanProcASM\"\n"
           "\"DllStart\"=dword:00000001\n");
    m_doc.SelectFormat("A51");
    ASSERT_EQ(0x935, m_doc.capabilities);
    EXPECT_EQ(40, m_view->GetNumberMarginWidth());
    char text[64] = "2";
    HICON icon = nullptr;
    ScanAnnotateLineHook(m_view, reinterpret_cast<INT_PTR>(&m_doc), 1, text, sizeof text, &icon);
    EXPECT_STREQ("2-4", text);

    // The selection of the first two lines takes five cycles.
    m_view->MoveCursor(0, 0, false);
    m_view->MoveCursor(0, 2, true);
    ScanCursorStatusHook(m_view, reinterpret_cast<INT_PTR>(&m_doc), 0, 2);
    CStatusBar *bar = static_cast<CStatusBar *>(CWnd::FromHandlePermanent(GetDlgItem(frame->m_hWnd, AFX_IDW_STATUS_BAR)));
    ASSERT_NE(nullptr, bar);
    int pane = ScannerPane(*bar);
    ASSERT_GE(pane, 0);
    EXPECT_STREQ("5 Zyklen", bar->GetPaneText(pane));

    // Another format takes the pane away.
    m_doc.SelectFormat("Rec");
    EXPECT_EQ(-1, ScannerPane(*bar));
    // No longer the main window, the frame goes without ending the
    // message loop of the tests that follow.
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

TEST_F(ScanBinding, LibrariesThatFailAreReportedAndLeaveNoSections)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("Broken.dll"), "MZ but no program"));
    const struct {
        std::string dll;
        const char *scan;
        std::string message;
    } cases[] = {
        {"NoSuchScanner.dll", "ScanRecord", "Die DLL NoSuchScanner.dll konnte nicht geladen werden !"},
        {dir.File("Broken.dll"), "ScanRecord", "Die DLL " + dir.File("Broken.dll") + " konnte nicht geladen werden !"},
        {"ScanRecorder.dll", "Missing",
         "Die Funktion \"Missing\" konnte nicht aus der DLL ScanRecorder.dll geladen werden !"},
    };
    for (const auto &c : cases) {
        std::string dll;
        for (char ch : c.dll)
            dll += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        ImportFormat(dll.c_str(), c.scan, 0);
        m_doc.SelectFormat("Rec");
        m_view->MoveCursor(0, 0, false);
        std::string texts = AnswerErrorBox([&] { m_doc.ScanSections(SCAN_SECTIONS_NEXT); });
        EXPECT_NE(std::string::npos, texts.find(c.message)) << texts;
        EXPECT_EQ(nullptr, m_doc.entryPoint) << c.dll;
        EXPECT_EQ(0, CaretLine());
    }
}

TEST_F(ScanBinding, AScannerAnsweringNonsenseListsNothing)
{
    ImportFormat("ScanRecorder.dll", "ScanGarbage", 1);
    m_doc.SelectFormat("Rec");
    EXPECT_EQ(SCAN_BIND_ATTACHED, m_doc.bindState);
    m_view->MoveCursor(2, 4, false);
    m_doc.ScanSections(SCAN_SECTIONS_NEXT);
    m_doc.ScanSections(SCAN_SECTIONS_PREVIOUS);
    EXPECT_EQ(4, CaretLine());
    EXPECT_LE(m_view->GetNumberMarginWidth(), 1000);
    char text[64] = "5";
    HICON icon = nullptr;
    ScanAnnotateLineHook(m_view, reinterpret_cast<INT_PTR>(&m_doc), 4, text, sizeof text, &icon);
    EXPECT_EQ(nullptr, icon);
}

TEST(ScanBindingPath, RelativeNamesComeFromTheProgramFolder)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"Scan.dll", "C:\\Prog\\Scan.dll"},
        {"sub\\Scan.dll", "C:\\Prog\\sub\\Scan.dll"},
        {"D:\\Other\\Scan.dll", "D:\\Other\\Scan.dll"},
        {"\\\\server\\share\\Scan.dll", "\\\\server\\share\\Scan.dll"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, ScanBinding_LibraryPath(c.name, "C:\\Prog")) << c.name;
}
