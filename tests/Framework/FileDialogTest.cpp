/*
 * Checks the file and colour dialog classes both against fakes and against the system's own
 * dialogs. For the fakes, a test looks up the import slot of a comdlg32 function and points it at
 * a replacement for the length of a scope. The replacement records its call in globals and hands
 * back the name in g_given, so g_given is set before DoModal and the records are read after it.
 * The tests with a real dialog or message box start a driver before DoModal, which blocks, and
 * join it before they look at the results.
 */
#include "Framework/FileDialog.h"
#include "Framework/FontDialog.h"

#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The import slot of a function in this program's import table.
void **FindImportSlot(const char *dll, const char *function)
{
    BYTE *base = (BYTE *)GetModuleHandleA(nullptr);
    // Offsets in the headers count from the module's base, so in a loaded image base plus offset
    // is a usable address.
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The descriptor table has no count; an entry whose Name is zero ends it.
    for (IMAGE_IMPORT_DESCRIPTOR *imp = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); imp->Name; imp++) {
        // The letter case of the DLL name in the table need not match the caller's.
        if (lstrcmpiA((const char *)(base + imp->Name), dll) != 0)
            continue;
        // Two parallel arrays: names still refers to the function names, while the loader has put
        // the real addresses into slots. The name is looked up in the first and the slot taken at
        // the same position in the second.
        IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + imp->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            // An import by ordinal carries a number and no name, so following AddressOfData here
            // would read a wrong address.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME *byName = (IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData);
            if (strcmp((const char *)byName->Name, function) == 0)
                return (void **)&slots->u1.Function;
        }
    }
    return nullptr;
}

// Replaces an import slot for the lifetime of the object.
class SlotRedirect {
public:
    // Reads *slot at once, so the slot must not be null; the tests assert that before they build a
    // redirect.
    SlotRedirect(void **slot, void *replacement) : m_slot(slot), m_old(*slot) { Write(replacement); }
    ~SlotRedirect() { Write(m_old); }

private:
    void Write(void *value)
    {
        DWORD old;
        // The import table can lie on a read-only page. The page is made writable for this one
        // store and then gets its former protection back.
        VirtualProtect(m_slot, sizeof(void *), PAGE_READWRITE, &old);
        *m_slot = value;
        VirtualProtect(m_slot, sizeof(void *), old, &old);
    }
    void **m_slot;
    void *m_old;
};

// A flat copy: its pointers still lead to the dialog's own buffers, which may be gone after the
// call. The strings the tests compare are therefore copied out separately below.
OPENFILENAMEW g_seen;
std::string g_seenFilter;
std::string g_seenDefExt;
std::wstring g_given;  // the name the fake dialog hands back
std::wstring g_seenFile; // the name its buffer held when it was called
int g_calls;

std::string Narrow(const wchar_t *text)
{
    // The length -1 makes the conversion include the terminating null.
    char narrow[MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

BOOL WINAPI FakeGetFileName(OPENFILENAMEW *ofn)
{
    g_calls++;
    g_seen = *ofn;
    const wchar_t *f = ofn->lpstrFilter;
    g_seenFilter.clear();
    // The filter is a run of null-terminated strings closed by an empty one. Each string is
    // followed by '|' in the record, so "Alle\0*.*\0\0" becomes "Alle|*.*|".
    while (f && *f) {
        g_seenFilter += Narrow(f);
        g_seenFilter += '|';
        f += wcslen(f) + 1;
    }
    g_seenDefExt = ofn->lpstrDefExt ? Narrow(ofn->lpstrDefExt) : "";
    // Has to come before the copy below, which overwrites the same buffer.
    g_seenFile = ofn->lpstrFile;
    lstrcpynW(ofn->lpstrFile, g_given.c_str(), (int)ofn->nMaxFile);
    // nFileOffset and nFileExtension stay as they came in, so the values the test finds there are
    // not the fake's work.
    return TRUE;
}

// Leaves the structure untouched, as a cancelled dialog has no name to give.
BOOL WINAPI FakeCancel(OPENFILENAMEW *)
{
    g_calls++;
    return FALSE;
}

} // namespace

TEST(FileDialogTest, CallsTheSystemDialogThroughTheImportEntry)
{
    void **openSlot = FindImportSlot("comdlg32.dll", "GetOpenFileNameW");
    void **saveSlot = FindImportSlot("comdlg32.dll", "GetSaveFileNameW");
    ASSERT_NE(nullptr, openSlot);
    ASSERT_NE(nullptr, saveSlot);
    g_calls = 0;
    g_given = L"C:\\Daten\\Gr\u00FC\u00DFe.txt";
    {
        SlotRedirect redirect(openSlot, (void *)FakeGetFileName);
        CFileDialog dlg(TRUE, "txt", "alt.txt", OFN_FILEMUSTEXIST, "Texte (*.txt)|*.txt|Alle Dateien|*.*||");
        ASSERT_EQ(IDOK, dlg.DoModal());
        EXPECT_EQ("C:\\Daten\\Grüße.txt", dlg.GetPathName());
        EXPECT_EQ("Grüße.txt", dlg.GetFileName());
        EXPECT_EQ("txt", dlg.GetFileExt());
        EXPECT_EQ("Grüße", dlg.GetFileTitle());
        // "C:\Daten\" is 9 characters long, so the name starts at 9. "Grüße." takes 6 more, with ü
        // and ß counted as one each, which puts the extension at 15.
        EXPECT_EQ(9, dlg.m_ofn.nFileOffset);
        EXPECT_EQ(15, dlg.m_ofn.nFileExtension);
    }
    EXPECT_EQ(1, g_calls);
    EXPECT_EQ("Texte (*.txt)|*.txt|Alle Dateien|*.*|", g_seenFilter);
    EXPECT_EQ("txt", g_seenDefExt);
    EXPECT_EQ((DWORD)(OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_EXPLORER),
              g_seen.Flags & (OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_EXPLORER));
    EXPECT_NE(nullptr, g_seen.lpfnHook);
    EXPECT_EQ(L"alt.txt", g_seenFile); // the name given to the dialog

    // Redirects the other slot, so a count of 2 below shows that a dialog built with FALSE goes
    // through the save function.
    SlotRedirect redirect(saveSlot, (void *)FakeCancel);
    CFileDialog save(FALSE, nullptr, nullptr, 0, "Alle|*.*"); // a filter without the closing "||"
    EXPECT_EQ(IDCANCEL, save.DoModal());
    EXPECT_EQ(2, g_calls);
}

// A name with a letter the code page lacks is not handed on as its
// look-alike (the system's conversion makes 'O' of the Omega, which names
// another file): it is reported, and the dialog counts as cancelled.
TEST(FileDialogTest, ANameOutsideTheCodePageIsReportedAndNotTaken)
{
    void **saveSlot = FindImportSlot("comdlg32.dll", "GetSaveFileNameW");
    ASSERT_NE(nullptr, saveSlot);
    SlotRedirect redirect(saveSlot, (void *)FakeGetFileName);
    g_given = L"C:\\Daten\\a\u03A9b.txt";
    CFileDialog dlg(FALSE, "txt", "alt.txt", OFN_OVERWRITEPROMPT, "Texte|*.txt||");
    std::string report;
    qwtest::DialogDriver driver([&report](qwtest::DialogDriver &d) {
        HWND box = d.WaitDialog(nullptr);
        if (!box)
            return;
        report = d.AllTexts(box);
        d.Click(box, IDOK);
        d.WaitGone(box);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // The callback fills report, so it must have finished before report is read.
    EXPECT_EQ("", driver.Join());
    EXPECT_NE(std::string::npos, report.find("Ungültiger Dateiname")) << report;
    // The path is still the name given to the constructor, not the refused one or its look-alike.
    EXPECT_EQ("alt.txt", dlg.GetPathName());
}

namespace {

// Notes the window's state while the dialog is open, because m_hWnd is null again once DoModal has
// returned.
class CWatchedFileDialog : public CFileDialog {
public:
    CWatchedFileDialog() : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Alle Dateien|*.*||") {}
    bool boundAtInit = false;
    bool frameIsParent = false;

protected:
    void OnInitDone() override
    {
        // FromHandlePermanent finds no temporary wrappers, so getting this object back proves that
        // the handle is bound to it.
        boundAtInit = m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this;
        char cls[16] = "";
        // "#32770" is the system's window class for dialogs. The hook window is a child of the
        // visible dialog, so the parent must be of that class; without a parent the flag stays
        // false.
        HWND frame = ::GetParent(m_hWnd);
        GetClassNameA(frame, cls, sizeof(cls));
        frameIsParent = frame && strcmp(cls, "#32770") == 0;
    }
};

TEST(FileDialogTest, TheSystemOpenDialogRunsWithItsHookWindowBound)
{
    qwtest::TempDir dir;
    std::string file = dir.File("wahl.txt");
    // The file is created first so that the open dialog can find what the driver types in.
    ASSERT_TRUE(qwtest::WriteFileBytes(file, "x"));
    CWatchedFileDialog dlg;
    qwtest::DialogDriver driver([&file](qwtest::DialogDriver &d) {
        HWND h = d.WaitDialog(nullptr);
        if (!h)
            return;
        // The name field of the system's dialog: the combo box cmb13 in
        // newer dialogs, the edit field edt1 in older ones.
        d.SetText(h, GetDlgItem(h, cmb13) ? cmb13 : edt1, file);
        d.Click(h, IDOK);
        d.WaitGone(h);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(file, std::string(dlg.GetPathName()));
    EXPECT_TRUE(dlg.boundAtInit);
    EXPECT_TRUE(dlg.frameIsParent);
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(FileDialogTest, ColorDialogReturnsTheChosenColour)
{
    // The driver presses OK without choosing anything, so the colour that comes back must be the
    // initial one.
    CColorDialog dlg(RGB(10, 20, 30), CC_FULLOPEN);
    qwtest::DialogDriver driver([](qwtest::DialogDriver &d) {
        HWND h = d.WaitDialog(nullptr);
        if (!h)
            return;
        d.Click(h, IDOK);
        d.WaitGone(h);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ(RGB(10, 20, 30), dlg.GetColor());
}

} // namespace
