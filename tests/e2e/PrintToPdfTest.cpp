// Printing for real: the running editor prints on the test run's printer
// "PDF", whose jobs arrive as PDF files; poppler's tools read their text and
// pixels back.  Without that printer (no print service on this machine) the
// tests say they were skipped.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/HeldCommands.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/PrintSettings.h"
#include "Framework/AfxRes.h"

#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const char kTextKey[] = "Software\\QW\\Editor\\Text";

// The printer's output folder, as the Linux tools and as this program see it.
std::string PdfDirUnix()
{
    const char *dir = getenv("QW_PRINT_PDF_DIR");
    return dir ? dir : "";
}

// The printer's folder is shared by every test run of the machine: the
// files this process prints carry its own prefix, which the job title (the
// printed file's name) gives them.
std::string RunPrefix()
{
    // Process ids repeat between the Wine servers of parallel runs; the
    // start time of this process tells them apart.
    static const std::string prefix =
        "qwp" + std::to_string(GetCurrentProcessId()) + "t" + std::to_string(GetTickCount64() % 100000000) + "_";
    return prefix;
}

std::string WindowsPathOf(const std::string &unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::set<std::string> PdfFiles()
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((WindowsPathOf(PdfDirUnix()) + "\\" + RunPrefix() + "*.pdf").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Runs a shell script of the Linux side and returns what it wrote to its
// standard output; false when it did not end within the time.  Wine starts
// Linux programs from a Unix path but cannot wait for them, so the script
// moves its output into place at its end and the test waits for that file.
bool RunShell(const std::string &script, std::string &output)
{
    static int calls = 0;
    const std::string out = PdfDirUnix() + "/." + RunPrefix() + "shell" + std::to_string(++calls);
    if (!StartLinuxShell("(" + script + ") >" + out + ".tmp 2>/dev/null; mv " + out + ".tmp " + out))
        return false;
    const std::string file = WindowsPathOf(out);
    bool done = WaitFor([&] { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000);
    done = done && ReadFileBytes(file, output);
    DeleteFileA(file.c_str());
    return done;
}

// One page as pixels (pdftoppm's binary PPM at 72 dots per inch, no
// smoothing, so that every pixel is one the printer drew).
struct Raster {
    int width = 0, height = 0;
    std::string rgb;

    const unsigned char *At(int x, int y) const { return (const unsigned char *)&rgb[3 * ((size_t)y * width + x)]; }
    bool Dark(int x, int y) const
    {
        const unsigned char *p = At(x, y);
        return p[0] + p[1] + p[2] < 3 * 128;
    }
    // The first column and row that hold a dark pixel; -1 on an empty page.
    int LeftmostInk() const
    {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (Dark(x, y))
                    return x;
        return -1;
    }
    int TopmostInk() const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Dark(x, y))
                    return y;
        return -1;
    }
    // Counts of coloured pixels and of grey ones that are neither black nor white.
    void CountTones(int &coloured, int &grey) const
    {
        coloured = grey = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            int r = (unsigned char)rgb[i], g = (unsigned char)rgb[i + 1], b = (unsigned char)rgb[i + 2];
            if (abs(r - g) > 24 || abs(g - b) > 24 || abs(r - b) > 24)
                ++coloured;
            else if (r > 32 && r < 224)
                ++grey;
        }
    }
};

bool ParsePpm(const std::string &bytes, Raster &raster)
{
    size_t at = 0;
    auto number = [&](int &value) {
        while (at < bytes.size() && isspace((unsigned char)bytes[at]))
            ++at;
        if (at >= bytes.size() || !isdigit((unsigned char)bytes[at]))
            return false;
        value = 0;
        while (at < bytes.size() && isdigit((unsigned char)bytes[at]))
            value = value * 10 + (bytes[at++] - '0');
        return true;
    };
    int maxValue = 0;
    if (bytes.compare(0, 2, "P6") != 0)
        return false;
    at = 2;
    if (!number(raster.width) || !number(raster.height) || !number(maxValue) || maxValue != 255)
        return false;
    ++at; // the one blank before the pixels
    size_t size = (size_t)raster.width * raster.height * 3;
    if (bytes.size() < at + size)
        return false;
    raster.rgb = bytes.substr(at, size);
    return true;
}

// A printed job: its PDF file in the printer's folder, removed at the end.
class PrintedPdf {
public:
    explicit PrintedPdf(const std::string &name) : m_unix(PdfDirUnix() + "/" + name), m_valid(!name.empty()) {}
    ~PrintedPdf()
    {
        if (m_valid)
            DeleteFileA(WindowsPathOf(m_unix).c_str());
    }

    // The text of every page (pdftotext keeps the layout of the rows).
    std::vector<std::string> Pages() const
    {
        std::vector<std::string> pages;
        std::string text;
        if (!m_valid || !RunShell("pdftotext -layout -enc UTF-8 " + m_unix + " -", text))
            return pages;
        size_t start = 0;
        for (size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
            pages.push_back(text.substr(start, feed - start));
        return pages;
    }

    bool Page(int page, Raster &raster) const
    {
        std::string bytes;
        std::string number = std::to_string(page);
        return m_valid &&
               RunShell("pdftoppm -r 72 -aa no -aaVector no -f " + number + " -l " + number + " " + m_unix, bytes) &&
               ParsePpm(bytes, raster);
    }

private:
    std::string m_unix;
    bool m_valid;
};

// Whether a PDF file is whole (its cross references read).
bool Complete(const std::string &file)
{
    std::string answer;
    return RunShell("pdfinfo " + PdfDirUnix() + "/" + file + " >/dev/null && echo whole", answer) &&
           answer == "whole\n";
}

// Waits for the job that follows `before` to arrive complete (pdfinfo reads
// it); its file name, empty when none came.
std::string WaitForPdf(const std::set<std::string> &before)
{
    std::string name;
    WaitFor(
        [&] {
            for (const std::string &file : PdfFiles())
                if (!before.count(file) && Complete(file))
                    name = file;
            return !name.empty();
        },
        60000);
    return name;
}

bool PrinterReady()
{
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return !PdfDirUnix().empty() && needed > 0;
}

// The page setup the editor reads at start.
void StorePageSetup(int linesPerPage, int leftMargin, int topMargin, int flags, const char *header,
                    const char *footer)
{
    int fields[6] = {linesPerPage, topMargin, 10, leftMargin, 10, flags};
    unsigned char record[PRINT_RECORD_SIZE] = {};
    memcpy(record, fields, sizeof(fields));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kTextKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                              nullptr));
    RegSetValueExA(key, "Print", 0, REG_BINARY, record, sizeof(record));
    RegSetValueExA(key, "Header", 0, REG_SZ, (const BYTE *)header, (DWORD)strlen(header) + 1);
    RegSetValueExA(key, "Footer", 0, REG_SZ, (const BYTE *)footer, (DWORD)strlen(footer) + 1);
    RegCloseKey(key);
}

class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrinterReady())
            GTEST_SKIP() << "no printer \"PDF\" in this run (scripts/test.sh starts one where CUPS-PDF is installed)";
        RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey); }

    // Prints the file with the /p start switch; the PDF's name, empty when
    // no job arrived.
    std::string PrintBySwitch(const std::string &path)
    {
        std::set<std::string> before = PdfFiles();
        EditorProcess editor;
        if (!editor.Start("/p \"" + path + "\""))
            return "";
        DWORD exitCode = 1;
        EXPECT_TRUE(editor.WaitForExit(60000, exitCode)) << "the editor went on after /p";
        return WaitForPdf(before);
    }

    // A text of numbered lines, printed 20 to a page with the page number in
    // the footer, open in a running editor; its frame, null when it did not
    // start.
    HWND OpenNumberedText(EditorProcess &editor, const char *name, int lines)
    {
        std::string text;
        for (int line = 1; line <= lines; ++line)
            text += "Zeile " + std::to_string(line) + "\r\n";
        const std::string path = m_dir.File(RunPrefix() + name);
        if (!WriteFileBytes(path, text))
            return nullptr;
        StorePageSetup(20, 20, 20, PRINT_BLACK_WHITE, "", "Seite &N");
        return editor.StartShown("\"" + path + "\"");
    }

    // Waits for the print dialog and presses its OK; the dialog, null when
    // none opened.
    static HWND ConfirmPrintDialog(EditorProcess &editor)
    {
        HWND dialog = editor.WaitForDialog("Drucken");
        if (dialog)
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return dialog;
    }

    TempDir m_dir;
};

std::string Latin1(const std::string &utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &wide[0], (int)wide.size()));
    std::string bytes(wide.size() * 2, '\0');
    bytes.resize(WideCharToMultiByte(1252, 0, wide.data(), (int)wide.size(), &bytes[0], (int)bytes.size(), nullptr,
                                     nullptr));
    return bytes;
}

// Whether the page's text, its rows laid out as printed, holds `needle`.
bool HasRow(const std::string &page, const std::string &needle)
{
    return page.find(needle) != std::string::npos;
}

} // namespace

TEST_F(PrintToPdf, PagesCarryTheirLinesHeaderFooterAndUmlauts)
{
    std::string text;
    for (int line = 1; line <= 45; ++line)
        text += "Zeile " + std::to_string(line) + " Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln\r\n";
    const std::string path = m_dir.File(RunPrefix() + "brief.txt");
    ASSERT_TRUE(WriteFileBytes(path, Latin1(text)));
    StorePageSetup(20, 20, 20, PRINT_BLACK_WHITE, "&D Seite &N von &M", "&CEnde &N");

    PrintedPdf pdf(PrintBySwitch(path));
    std::vector<std::string> pages = pdf.Pages();
    ASSERT_EQ(3u, pages.size()) << "45 lines at 20 per page";
    for (int page = 1; page <= 3; ++page) {
        const std::string &printed = pages[page - 1];
        const std::string number = std::to_string(page);
        EXPECT_TRUE(HasRow(printed, RunPrefix() + "brief.txt Seite " + number + " von 3")) << printed;
        EXPECT_TRUE(HasRow(printed, "Ende " + number)) << printed;
        const std::string first = "Zeile " + std::to_string(20 * (page - 1) + 1) + " ";
        EXPECT_TRUE(HasRow(printed, first + "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln")) << printed;
    }
    EXPECT_FALSE(HasRow(pages[0], "Zeile 21 ")) << "page 1 holds 20 lines";
    EXPECT_TRUE(HasRow(pages[2], "Zeile 45 ")) << pages[2];
}

TEST_F(PrintToPdf, LongLinesWrapOnlyWhenAsked)
{
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "Wort" + std::to_string(100 + i) + "_";
    line += "SCHLUSS";
    const std::string path = m_dir.File(RunPrefix() + "lang.txt");
    ASSERT_TRUE(WriteFileBytes(path, line + "\r\nkurz\r\n"));

    StorePageSetup(60, 20, 20, PRINT_BLACK_WHITE | PRINT_WRAP, "", "");
    std::vector<std::string> wrapped = PrintedPdf(PrintBySwitch(path)).Pages();
    StorePageSetup(60, 20, 20, PRINT_BLACK_WHITE, "", "");
    std::vector<std::string> cut = PrintedPdf(PrintBySwitch(path)).Pages();

    ASSERT_EQ(1u, wrapped.size());
    ASSERT_EQ(1u, cut.size());
    // Wrapped, the rows joined give the whole line back; cut, its end is missing.
    std::string joined;
    for (char c : wrapped[0])
        if (c != '\n' && c != ' ')
            joined += c;
    EXPECT_NE(std::string::npos, joined.find(line + "kurz")) << wrapped[0];
    EXPECT_EQ(std::string::npos, cut[0].find("SCHLUSS")) << cut[0];
    EXPECT_TRUE(HasRow(cut[0], "Wort100_Wort101_")) << cut[0];
    EXPECT_TRUE(HasRow(cut[0], "kurz")) << cut[0];
}

TEST_F(PrintToPdf, MarginsMoveTheTextByTheirMillimetres)
{
    const std::string path = m_dir.File(RunPrefix() + "rand.txt");
    ASSERT_TRUE(WriteFileBytes(path, "XXXXXXXX\r\nXXXXXXXX\r\n"));
    Raster narrow, wide;
    StorePageSetup(60, 20, 20, PRINT_BLACK_WHITE, "", "");
    ASSERT_TRUE(PrintedPdf(PrintBySwitch(path)).Page(1, narrow));
    StorePageSetup(60, 50, 40, PRINT_BLACK_WHITE, "", "");
    ASSERT_TRUE(PrintedPdf(PrintBySwitch(path)).Page(1, wide));

    // At 72 dots per inch 30 mm are 85 dots and 20 mm 57 dots; the text's
    // first dark pixel moves by that much.
    ASSERT_GE(narrow.LeftmostInk(), 0);
    EXPECT_NEAR(85, wide.LeftmostInk() - narrow.LeftmostInk(), 3);
    EXPECT_NEAR(57, wide.TopmostInk() - narrow.TopmostInk(), 3);
    // 20 mm from the paper's edge, less what the printer cannot reach.
    EXPECT_NEAR(57, narrow.LeftmostInk(), 20);
}

TEST_F(PrintToPdf, ColourModesPrintInBlackWhiteGreyOrColour)
{
    std::string source;
    ASSERT_TRUE(ReadFileBytes(FixturePath("editor\\sample.c"), source));
    const std::string path = m_dir.File(RunPrefix() + "farbe.c");
    ASSERT_TRUE(WriteFileBytes(path, source));

    struct Mode {
        int flag;
        bool coloured, grey;
    } const modes[] = {{PRINT_BLACK_WHITE, false, false}, {PRINT_GREY, false, true}, {PRINT_COLOR, true, false}};
    for (const Mode &mode : modes) {
        StorePageSetup(60, 20, 20, mode.flag, "", "");
        Raster page;
        ASSERT_TRUE(PrintedPdf(PrintBySwitch(path)).Page(1, page)) << "mode " << mode.flag;
        int coloured = 0, grey = 0;
        page.CountTones(coloured, grey);
        EXPECT_EQ(mode.coloured, coloured > 0) << "mode " << mode.flag << ": " << coloured << " coloured pixels";
        if (!mode.coloured) {
            EXPECT_EQ(mode.grey, grey > 0) << "mode " << mode.flag << ": " << grey << " grey pixels";
        }
    }
}

// The spelling underline helps on the screen only: with checking on, a text
// of misspelt words prints in black and white without a coloured pixel.
TEST_F(PrintToPdf, SpellingMarksStayOffThePaper)
{
    RemoveDictionaries();
    ASSERT_TRUE(WriteFileBytes(m_dir.File("haupt.txt"), "int haus return"));
    ASSERT_TRUE(RegisterDictionary("Default", m_dir.File("haupt.txt"), ""));
    const DWORD spellOn = 0x805B;
    RegSetKeyValueA(HKEY_CURRENT_USER, kTextKey, "DicFlags", REG_DWORD, &spellOn, sizeof(spellOn));
    StorePageSetup(60, 20, 20, PRINT_BLACK_WHITE, "", "");
    const std::string path = m_dir.File(RunPrefix() + "fehler.c");
    ASSERT_TRUE(WriteFileBytes(path, "int huas;\r\n/* teh hsau rteurn */\r\nreturn haus;\r\n"));

    PrintedPdf pdf(PrintBySwitch(path));
    RemoveDictionaries();
    std::vector<std::string> pages = pdf.Pages();
    ASSERT_EQ(1u, pages.size());
    EXPECT_TRUE(HasRow(pages[0], "teh hsau rteurn")) << pages[0];
    Raster page;
    ASSERT_TRUE(pdf.Page(1, page));
    int coloured = 0, grey = 0;
    page.CountTones(coloured, grey);
    EXPECT_EQ(0, coloured) << "coloured pixels: the spelling underline was printed";
}

namespace {

struct DescendantSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchDescendant(HWND child, LPARAM data)
{
    DescendantSearch *search = (DescendantSearch *)data;
    if (GetDlgCtrlID(child) == search->id && IsWindowVisible(child)) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

HWND FindDescendant(HWND parent, int id)
{
    DescendantSearch search = {id, nullptr};
    EnumChildWindows(parent, MatchDescendant, (LPARAM)&search);
    return search.found;
}

std::string WindowText(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

} // namespace

TEST_F(PrintToPdf, PrintDialogAndPreviewPrintOnThePrinter)
{
    EditorProcess editor;
    HWND frame = OpenNumberedText(editor, "vorschau.txt", 50);
    ASSERT_NE(frame, nullptr);

    // The print command asks through the print dialog; its OK prints.
    std::set<std::string> before = PdfFiles();
    PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
    HWND dialog = ConfirmPrintDialog(editor);
    ASSERT_NE(dialog, nullptr) << "no print dialog";
    {
        PrintedPdf printed(WaitForPdf(before));
        EXPECT_EQ(3u, printed.Pages().size());
    }

    // The preview lays the pages out for the printer and turns them.
    PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    HWND description = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (description = FindDescendant(frame, AFX_IDC_PREVIEW_PAGEDESC)) != nullptr; }))
        << "no preview";
    EXPECT_TRUE(WaitFor([&] { return WindowText(description) == "Seite 1 von 3"; })) << WindowText(description);
    HWND next = FindDescendant(frame, AFX_ID_PREVIEW_NEXT);
    ASSERT_NE(next, nullptr);
    PostMessageA(next, BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return WindowText(description) == "Seite 2 von 3"; })) << WindowText(description);

    // Its print button closes it and prints through the dialog.
    before = PdfFiles();
    HWND print = FindDescendant(frame, AFX_ID_PREVIEW_PRINT);
    ASSERT_NE(print, nullptr);
    PostMessageA(print, BM_CLICK, 0, 0);
    ASSERT_NE(ConfirmPrintDialog(editor), nullptr) << "no print dialog from the preview";
    {
        PrintedPdf printed(WaitForPdf(before));
        std::vector<std::string> pages = printed.Pages();
        ASSERT_EQ(3u, pages.size());
        EXPECT_TRUE(HasRow(pages[1], "Seite 2")) << pages[1];
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Closed by its button, the preview leaves the keys to the view again, and
// the status bar shows the caret's line and column.
TEST_F(PrintToPdf, ClosedPreviewLeavesTheKeysToTheView)
{
    EditorProcess editor;
    HWND frame = OpenNumberedText(editor, "schliessen.txt", 50);
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    HWND description = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (description = FindDescendant(frame, AFX_IDC_PREVIEW_PAGEDESC)) != nullptr; }))
        << "no preview";
    // Laid out and drawn: its first page is described.
    ASSERT_TRUE(WaitFor([&] { return WindowText(description) == "Seite 1 von 3"; })) << WindowText(description);
    HWND close = FindDescendant(frame, AFX_ID_PREVIEW_CLOSE);
    ASSERT_NE(close, nullptr);
    // Clicked, the button takes the focus, and goes with the preview.
    PostMessageA(close, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(view) && !IsWindow(close); })) << "the preview stayed";
    EXPECT_TRUE(KeyReachesView(view));
    EXPECT_TRUE(WaitFor([&] { return PaneText(editor, frame, 1) == " Zeile: 1  Spalte: 2"; }))
        << PaneText(editor, frame, 1);
    // The typed text is not kept: the editor ends without its question.
}

// Escape, the key that ends the editor while the text is unmodified, closes
// the preview and nothing more: pressed in the preview and pressed after a
// click on one of its buttons.  In the text
// again, Escape still ends the editor.
TEST_F(PrintToPdf, EscapeClosesThePreviewAndOnlyThePreview)
{
    EditorProcess editor;
    HWND frame = OpenNumberedText(editor, "escape.txt", 50);
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    for (const bool afterAButton : {false, true}) {
        SCOPED_TRACE(afterAButton ? "after a click on a button" : "in the preview");
        PressChord(VK_MENU, 'D');
        PressKey('A');
        HWND description = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (description = FindDescendant(frame, AFX_IDC_PREVIEW_PAGEDESC)) != nullptr; }))
            << "no preview";
        ASSERT_TRUE(WaitFor([&] { return WindowText(description) == "Seite 1 von 3"; })) << WindowText(description);
        if (afterAButton) {
            // On the first page "Vorherige" turns nothing.
            HWND previous = FindDescendant(frame, AFX_ID_PREVIEW_PREV);
            ASSERT_NE(previous, nullptr);
            RECT rect;
            GetWindowRect(previous, &rect);
            const POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            SendMouse(centre, 0);
            SendMouse(centre, MOUSEEVENTF_LEFTDOWN);
            SendMouse(centre, MOUSEEVENTF_LEFTUP);
        }
        PressKey(VK_ESCAPE);
        DWORD exitCode = 0;
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(description) && IsWindowVisible(view); }))
            << (editor.WaitForExit(0, exitCode) ? "Escape ended the editor" : "the preview stayed");
        // Every key sent before this one has been handled.
        bool answered = false;
        SendWithin(frame, WM_NULL, 0, 0, &answered);
        ASSERT_TRUE(answered);
        ASSERT_FALSE(editor.WaitForExit(0, exitCode)) << "Escape ended the editor";
    }
    PressKey(VK_ESCAPE);
    DWORD exitCode = 1;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << "Escape in the text no longer ends the editor";
    EXPECT_EQ(0u, exitCode);
}

TEST_F(PrintToPdf, AbortDialogCancelsTheJob)
{
    EditorProcess editor;
    HWND frame = OpenNumberedText(editor, "lang.txt", 40000);
    ASSERT_NE(frame, nullptr);
    std::set<std::string> before = PdfFiles();
    PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
    HWND dialog = ConfirmPrintDialog(editor);
    ASSERT_NE(dialog, nullptr) << "no print dialog";
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));

    // While the 2,000 pages print, the abort dialog shows the job; its
    // button stops it, nothing reaches the printer, and a cancel is no
    // failure to report (the editor ends at once, no message box waits).
    HWND abort = editor.WaitForDialog("Drucken");
    ASSERT_NE(abort, nullptr) << "no abort dialog";
    EXPECT_NE(nullptr, FindDescendant(abort, IDCANCEL));
    PostMessageA(abort, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(abort); }, 30000)) << "printing went on";
    Sleep(3000);
    EXPECT_EQ(before, PdfFiles()) << "the cancelled job was printed";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Commands that another program sends the window or the view while a job
// prints would cut, save or close the text whose pages it prints: they run
// once the job has ended, as from the menu (it is cancelled here, so that
// nothing reaches the printer).
TEST_F(PrintToPdf, CommandsSentDuringAJobRunOnceItHasEnded)
{
    for (const bool toView : {false, true}) {
        SCOPED_TRACE(toView ? "view" : "main window");
        EditorProcess editor;
        HWND frame = OpenNumberedText(editor, "gehalten.txt", 40000);
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        const std::string path = m_dir.File(RunPrefix() + "gehalten.txt");
        std::string text;
        ASSERT_TRUE(ReadFileBytes(path, text));
        ASSERT_TRUE(PrepareForHeldCommands(view));
        PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
        HWND dialog = ConfirmPrintDialog(editor);
        ASSERT_NE(dialog, nullptr) << "no print dialog";
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        HWND abort = editor.WaitForDialog("Drucken");
        ASSERT_NE(abort, nullptr) << "no abort dialog";

        SendHeldCommands(toView ? view : frame);
        ExpectNoHeldCommandRan(editor, frame, path, text);
        ASSERT_TRUE(IsWindow(abort)) << "the job ended under the commands";

        PostMessageA(abort, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(abort); })) << "printing went on";
        ExpectHeldCommandsRanAsFromTheMenu(editor, frame, path, text);
    }
}

// A print preview and a print job show and print pages laid out from the
// lines of their text: another program's open request that replaces the
// text closes the preview and stops the job (nothing reaches the printer),
// and the new text is shown and takes the keys.
TEST_F(PrintToPdf, OpenRequestEndsThePreviewAndTheJobOfTheReplacedText)
{
    const struct {
        const char *what;
        int lines;
    } cases[] = {{"Seitenansicht", 50}, {"Druck", 40000}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        const bool preview = each.lines == 50;
        EditorProcess editor;
        HWND frame = OpenNumberedText(editor, "ersetzt.txt", each.lines);
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        const std::string other = m_dir.File(RunPrefix() + "andere.txt");
        ASSERT_TRUE(WriteFileBytes(other, "eins\r\nzwei\r\n"));
        const std::set<std::string> before = PdfFiles();
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

        // The work on the text: "&Datei", "Seiten&ansicht" laid out and
        // drawn; or Ctrl+P with the print dialog's OK, the job printing.
        HWND work = nullptr;
        if (preview) {
            PressChord(VK_MENU, 'D');
            PressKey('A');
            ASSERT_TRUE(WaitFor([&] { return (work = FindDescendant(frame, AFX_IDC_PREVIEW_PAGEDESC)) != nullptr; }))
                << "no preview";
            ASSERT_TRUE(WaitFor([&] { return WindowText(work) == "Seite 1 von 3"; })) << WindowText(work);
        } else {
            PressChord(VK_CONTROL, 'P');
            HWND dialog = editor.WaitForDialog("Drucken");
            ASSERT_NE(dialog, nullptr) << "no print dialog";
            PressKey(VK_RETURN);
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
            work = editor.WaitForDialog("Drucken");
            ASSERT_NE(work, nullptr) << "no abort dialog";
        }

        const std::string name = other + '\0';
        EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(work); })) << "the work on the old text went on";
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(view) && GetForegroundWindow() == frame; }));
        EXPECT_EQ(other, RequestPath(frame).text);
        EXPECT_TRUE(KeyReachesView(view));
        EXPECT_EQ("qeins\r\nzwei\r\n", SaveOver(frame, other));
        if (!preview) {
            // A job that went on would arrive within this time, as a
            // cancelled one does not (AbortDialogCancelsTheJob).
            Sleep(3000);
            EXPECT_EQ(before, PdfFiles()) << "pages of the old layout were printed";
        }
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// The print dialog asks how to print the text it was opened on: another
// program's open request that replaces that text closes it, and nothing
// reaches the printer, whatever the user then confirms.
TEST_F(PrintToPdf, OpenRequestClosesThePrintDialogOfTheReplacedText)
{
    EditorProcess editor;
    HWND frame = OpenNumberedText(editor, "dialog.txt", 50);
    ASSERT_NE(frame, nullptr);
    const std::string other = m_dir.File(RunPrefix() + "neu.txt");
    ASSERT_TRUE(WriteFileBytes(other, "eins\r\nzwei\r\n"));
    const std::set<std::string> before = PdfFiles();

    PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
    HWND dialog = editor.WaitForDialog("Drucken");
    ASSERT_NE(dialog, nullptr) << "no print dialog";
    const std::string name = other + '\0';
    EXPECT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size())));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the print dialog stayed open on the old text";
    if (IsWindow(dialog))
        PostMessageA(dialog, WM_COMMAND, IDOK, 0); // as the user would, to show what it prints
    EXPECT_EQ(other, RequestPath(frame, true).text);
    // A job would arrive within this time (AbortDialogCancelsTheJob).
    Sleep(3000);
    const std::set<std::string> after = PdfFiles();
    EXPECT_EQ(before, after) << "a job was printed";
    for (const std::string &file : after)
        if (!before.count(file))
            PrintedPdf stray(file); // removes it
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
