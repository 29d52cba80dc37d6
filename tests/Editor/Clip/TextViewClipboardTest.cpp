// Cut, copy and paste of a real text view through the real clipboard, the
// text memories, key snippets, column paste and drops of text and files.
#include "Editor/View/TextView.h"

#include "Editor/Clip/ClipText.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "Framework/WinApp.h"
#include "WinKit/Clipboard.h"
#include "SysLib/RegKeys.h"

#include "tests/Editor/EditorRegKey.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Three bytes for each UTF-16 unit are enough: a unit outside a pair takes at most three, and a
// surrogate pair takes four for its two units. The extra byte keeps the buffer non-empty for an
// empty string; the conversion then returns 0 and the result shrinks to "".
std::string Utf8(const std::wstring &wide)
{
    std::string utf8(wide.size() * 3 + 1, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), (int)wide.size(), &utf8[0], (int)utf8.size(),
                                    nullptr, nullptr));
    return utf8;
}

// Copies exactly `size` bytes and adds no terminator, so callers count it in when the reader needs
// one: "old" goes in with 4. The block is moveable because the clipboard demands that, and it
// belongs to the caller until something else takes it over.
HGLOBAL GlobalOf(const void *data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block && size) {
        memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
    }
    return block;
}

// Replaces the clipboard by one block in one format.
bool PutClipboard(UINT format, HGLOBAL block)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block and it must not be freed here.
    // After a failure it is still ours, hence the GlobalFree below.
    const bool taken = SetClipboardData(format, block) != nullptr;
    if (!taken)
        GlobalFree(block);
    CloseClipboard();
    return taken;
}

// The clipboard's bytes in a format, up to the terminator; "<none>" without.
std::string ClipboardBytes(UINT format)
{
    std::string bytes = "<none>";
    if (!OpenClipboard(nullptr))
        return "<busy>";
    // Windows converts between CF_TEXT and CF_UNICODETEXT on request, so a format can be read back
    // although the other one was put there. The text has to be copied out before the clipboard
    // closes, since the handle belongs to the clipboard.
    HANDLE data = GetClipboardData(format);
    const char *text = data ? (const char *)GlobalLock(data) : nullptr;
    if (text) {
        if (format == CF_UNICODETEXT)
            bytes = Utf8((const wchar_t *)text);
        else
            bytes = text;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

// A data object offering fixed global blocks, as a drag source hands over.
class FakeData : public IDataObject {
public:
    // Keeps a copy of the bytes, so the caller's buffer may go away. The two vectors run in
    // parallel: the format at index i belongs to the bytes at index i. The length is kept as
    // given, which lets a test offer a block without a terminator.
    void Offer(UINT format, const void *data, size_t size)
    {
        m_formats.push_back(format);
        m_data.emplace_back((const char *)data, size);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack and is not counted. A test must therefore detach its
    // COleDataObject from it rather than rely on the last Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        for (size_t i = 0; i < m_formats.size(); ++i)
            if (m_formats[i] == format->cfFormat && (format->tymed & TYMED_HGLOBAL)) {
                medium->tymed = TYMED_HGLOBAL;
                // Hands out a fresh copy for each request. With pUnkForRelease null, the receiver
                // owns the block and frees it through ReleaseStgMedium.
                medium->hGlobal = GlobalOf(m_data[i].data(), m_data[i].size());
                medium->pUnkForRelease = nullptr;
                return S_OK;
            }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *format) override
    {
        for (UINT offered : m_formats)
            if (offered == format->cfFormat)
                return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }

private:
    std::vector<UINT> m_formats;
    std::vector<std::string> m_data;
};

// A view whose drag can be marked as its own, as during StartDrag.
class DragView : public CTextView {
public:
    DragView() : CTextView(2048, 50000, 0, "ClipTest") {}
    void SetOwnDrag(bool own) { m_ownDrag = own; }
};

// Filled by Collect, which SetUp installs as the view's error report. It is shared by the whole
// file, so SetUp empties it, and tests that count reports empty it again before the step they
// measure.
std::vector<std::string> s_reported;
void __cdecl Collect(HWND, const char *text) { s_reported.push_back(text); }

// Key state for the view's key-down hook.
void HoldKeys(bool ctrl, bool shift)
{
    // Starts from the thread's present key table, so keys other than Ctrl, Shift and Alt keep
    // their state. The high bit (0x80) marks a key as down. The state stays until the next call,
    // which is why TearDown lets both keys go.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
}

// Gives each test a real view in a visible parent window, with registry names of its own.
// ViewOptions, the error report and the registry names are global state: SetUp replaces or saves
// them before the view is created, and TearDown puts them back after the view is gone.
class ClipView : public qwtest::EditorRegKey {
protected:
    void SetUp() override
    {
        EditorRegKey::SetUp();
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_appName = std::string(info->test_suite_name()) + "." + info->name();
        // The suite and test name form the application name, so tests do not share settings. The
        // string is a member and so outlives SetUp, until TearDown resets the names.
        CRegKeys::SetAppKeyNames("QW-EditorTests", m_appName.c_str());
        m_options = ViewOptions;
        s_reported.clear();
        CTextView::s_reportClipError = Collect;
        parent = CreateWindowExA(0, "STATIC", "Text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, parent);
        view = NewView();
        ASSERT_NE(nullptr, view);
    }
    void TearDown() override
    {
        HoldKeys(false, false);
        // Taken off before the windows go: the restart test below shows that destroying a view
        // with this flag set clears it and leaves the memories for the next view.
        ViewOptions &= ~VIEWOPT_CHANGED;
        // The view is a child window of the parent and is destroyed with it. ViewOptions is
        // restored afterwards, so nothing done during the destruction can change the restored
        // value.
        DestroyWindow(parent);
        ViewOptions = m_options;
        CTextView::s_reportClipError = nullptr;
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
        EditorRegKey::TearDown();
    }
    DragView *NewView()
    {
        DragView *created = new DragView;
        RECT rect = {0, 0, 600, 400};
        if (!created->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 100))
            return nullptr;
        created->GetEditor().SetBeep(nullptr);
        return created;
    }
    void SetOptions(unsigned options)
    {
        // Replaces the line-wise and virtual-space bits and leaves the other options alone; 0
        // switches both off. The global and the view are set together so that they agree.
        ViewOptions = (ViewOptions & ~(VIEWOPT_LINEWISE | VIEWOPT_VIRTUAL_SPACE)) | options;
        view->SetViewOptions(ViewOptions);
    }
    // Inserts and does not replace, so a test that loads again in a loop calls DeleteAll first.
    // Clearing the modified flag and the undo list makes the loaded text the starting point: the
    // first undo step is then the test's own.
    void Load(const std::string &utf8)
    {
        view->InsertTextZ(utf8.c_str(), 0, 0, TEXT_UTF8);
        view->SetModified(0);
        view->ClearUndo();
    }
    std::string Text()
    {
        char *text = nullptr;
        // The range ends at the start of the line after the last one, so the last line is included
        // whole. The returned buffer comes from malloc and is freed here once it is copied.
        int length = view->GetText(&text, 0, 0, 0, view->GetLineCount(), TEXT_UTF8);
        // A text that ends in an empty line keeps it: "a\r\n" arrives as "a\r\n\r\n" and loses one
        // pair below, not both.
        std::string all(text ? text : "", length);
        free(text);
        // Every line comes with its line end: the last one's is not text.
        if (all.size() >= 2 && all.compare(all.size() - 2, 2, "\r\n") == 0)
            all.resize(all.size() - 2);
        return all;
    }
    // The first call sets the anchor and drops an older selection, the second moves the caret and
    // extends to it. Giving the later position first makes a backward selection, with the caret at
    // its start.
    void Select(int anchorColumn, int anchorLine, int column, int line)
    {
        view->SetCursorPos(anchorColumn, anchorLine, 0);
        view->SetCursorPos(column, line, CARET_EXTEND);
    }
    // SendMessage returns after the command has been carried out, so its effect can be checked on
    // the next line.
    void Command(UINT id) { SendMessageA(view->m_hWnd, WM_COMMAND, id, 0); }
    CPoint PointOf(int column, int line)
    {
        const LRESULT cell = view->GetCellSize();
        return CPoint(view->GetMarginWidth() + column * LOWORD(cell) + 1, line * HIWORD(cell) + 1);
    }

    CWinApp app;
    HWND parent = nullptr;
    DragView *view = nullptr;
    unsigned m_options = 0;
    std::string m_appName;
};

// The euro sign is 0x80 in the Western code page, while the omega is missing there and becomes "O"
// in 8-bit text. Columns count characters, not bytes: the first line is 4 columns long, though its
// UTF-8 form takes 7 bytes.
const char kText[] = u8"a€Ωb\r\nbeta\r\ngamma";

TEST_F(ClipView, CopyCutAndPasteInEverySelectionMode)
{
    // Line-wise selections grow to whole lines with their line ends, but one that ends at column 0
    // leaves that last line out: (0,1) to (0,2) takes "beta" alone. In virtual space, columns 6 to
    // 9 lie past the end of "beta" and copy as three blanks.
    struct Case {
        const char *what;
        unsigned options;
        int anchorColumn, anchorLine, column, line;
        const char *clipboard;    // UTF-16 text, shown as UTF-8
        const char *ansi;         // the 8-bit text beside it
        const char *afterCut;     // null: the cut is not checked
    } cases[] = {
        {"one line", 0, 1, 0, 3, 0, u8"€Ω", "\x80O", "ab\r\nbeta\r\ngamma"},
        {"one line backwards", 0, 3, 0, 1, 0, u8"€Ω", "\x80O", "ab\r\nbeta\r\ngamma"},
        {"stream over lines", 0, 2, 0, 2, 1, u8"Ωb\r\nbe", "Ob\r\nbe", u8"a€ta\r\ngamma"},
        {"stream backwards", 0, 2, 1, 2, 0, u8"Ωb\r\nbe", "Ob\r\nbe", u8"a€ta\r\ngamma"},
        {"whole lines", VIEWOPT_LINEWISE, 2, 0, 2, 1, u8"a€Ωb\r\nbeta\r\n", "a\x80Ob\r\nbeta\r\n", "gamma"},
        {"whole lines to a line start", VIEWOPT_LINEWISE, 0, 1, 0, 2, "beta\r\n", "beta\r\n",
         u8"a€Ωb\r\ngamma"},
        {"virtual space", VIEWOPT_VIRTUAL_SPACE, 6, 1, 9, 1, "   ", "   ", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        view->DeleteAll();
        SetOptions(c.options);
        Load(kText);
        // A known older text makes sure that a copy which did nothing cannot pass on what the
        // previous case left behind.
        PutClipboard(CF_TEXT, GlobalOf("old", 4));
        Select(c.anchorColumn, c.anchorLine, c.column, c.line);
        Command(ID_EDIT_COPY);
        EXPECT_EQ(c.clipboard, ClipboardBytes(CF_UNICODETEXT));
        EXPECT_EQ(c.ansi, ClipboardBytes(CF_TEXT));
        EXPECT_EQ(kText, Text());
        if (!c.afterCut)
            continue;
        Select(c.anchorColumn, c.anchorLine, c.column, c.line);
        Command(ID_EDIT_CUT);
        EXPECT_EQ(c.afterCut, Text());
        EXPECT_EQ(c.clipboard, ClipboardBytes(CF_UNICODETEXT));
        // Pasting at the caret the cut left puts the text back as it was.
        Command(ID_EDIT_PASTE);
        EXPECT_EQ(kText, Text());
    }
    EXPECT_TRUE(s_reported.empty());
}

TEST_F(ClipView, PasteReplacesTheSelectionAsOneUndoStep)
{
    Load("one\r\ntwo\r\nthree");
    const std::wstring pasted = L"X\r\nY";
    ASSERT_TRUE(PutClipboard(CF_UNICODETEXT, GlobalOf(pasted.c_str(), (pasted.size() + 1) * 2)));
    Select(1, 0, 2, 2);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ("oX\r\nYree", Text());
    EXPECT_EQ(CPoint(1, 1), view->GetCursorPos());
    EXPECT_TRUE(view->IsModified());
    // -1 undoes and 1 redoes. One step has to bring back the removed lines and take out the pasted
    // ones, and it also returns the view to unmodified, the state Load left.
    EXPECT_LT(0, view->UndoRedo(-1));
    EXPECT_EQ("one\r\ntwo\r\nthree", Text());
    EXPECT_FALSE(view->IsModified());
    EXPECT_LT(0, view->UndoRedo(1));
    EXPECT_EQ("oX\r\nYree", Text());
}

TEST_F(ClipView, ForeignEightBitTextIsInTheAnsiCodePage)
{
    Load("");
    // The size of 4 is three characters and the terminator. The expected text holds where the
    // system's ANSI code page is the Western one, in which 0x80 is the euro sign and 0xE4 the "ä".
    ASSERT_TRUE(PutClipboard(CF_TEXT, GlobalOf("\x80 \xE4", 4)));
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(u8"€ ä", Text());
}

TEST_F(ClipView, ReadOnlyEmptyOrVetoedPastesNothing)
{
    Load("text");
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    EXPECT_EQ(0, view->PasteFromMemory(PASTE_INDEX_CLIPBOARD));
    ASSERT_TRUE(PutClipboard(CF_TEXT, GlobalOf("x", 2)));
    view->SetEditable(0);
    EXPECT_EQ(0, view->PasteFromMemory(PASTE_INDEX_CLIPBOARD));
    // Made editable again before the hook goes in, so that the veto is the one reason left for the
    // next refusal.
    view->SetEditable(1);
    // A veto hook that returns 0 refuses the change. The lambda is first turned into a pointer of
    // its real signature and then into the general type SetHook takes, because a lambda cannot be
    // cast to an unrelated function type directly.
    view->SetHook(VIEWHOOK_CHANGEVETO,
                  (ViewHookProc)(ViewVetoHookProc)[](CTextView *, INT_PTR, int, int, int) { return 0; }, 0);
    EXPECT_EQ(0, view->PasteFromMemory(PASTE_INDEX_CLIPBOARD));
    EXPECT_EQ("text", Text());
    EXPECT_TRUE(s_reported.empty());
}

TEST_F(ClipView, ClipboardFailuresAreReportedAndKeepTheText)
{
    Load("keep this");
    // Text to paste, whatever the tests before left on the clipboard.
    ASSERT_TRUE(PutClipboard(CF_TEXT, GlobalOf("x", 2)));
    {
        // The inner block limits the holder's life: the clipboard has to be free again for the
        // second half of the test, which opens it itself.
        qwtest::ClipboardHolder holder;
        if (!holder.Holding())
            GTEST_SKIP() << "the clipboard cannot be held open by another thread here";
        // The holder keeps it open all along: a short round of tries.
        const ClipCalls system = Clip_Calls;
        Clip_Calls.patienceMs = 200;
        Select(0, 0, 4, 0);
        Command(ID_EDIT_CUT);
        EXPECT_EQ("keep this", Text());
        Command(ID_EDIT_PASTE);
        EXPECT_EQ("keep this", Text());
        Clip_Calls = system;
    }
    // One report from the cut and one from the paste. The cut leaves the text alone because it
    // deletes nothing until the copy has succeeded.
    ASSERT_EQ(2u, s_reported.size());
    // The messages are German; the tests look for the few words that name the cause and not for
    // the full sentence.
    EXPECT_NE(std::string::npos, s_reported[0].find("anderen Programm"));

    // Text data that cannot be read is reported too.
    s_reported.clear();
    // A program that promises text and never renders it.
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // A null handle promises the format for later and asks the owner window to render it on
    // demand, so the clipboard needs a real owner. This plain window does not answer, and the
    // paste finds a format on offer but no data. The window must live until the paste is over.
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    Command(ID_EDIT_PASTE);
    DestroyWindow(owner);
    EXPECT_EQ("keep this", Text());
    EXPECT_EQ(1u, s_reported.size());
}

// Stand-ins for the calls that put text on the clipboard: each fails as
// the system's does when memory runs out or the clipboard will not have
// the text.  The first `s_callsLeft` calls of a stand-in still succeed.
int s_callsLeft = 0;
// With 1 call left, the first call sees 1 and succeeds, the second sees 0 and fails, and later
// ones see negative numbers and fail too. The counter has to be set again before each use.
void *__cdecl FailingAlloc(size_t bytes) { return s_callsLeft-- > 0 ? malloc(bytes) : nullptr; }
HGLOBAL WINAPI FailingGlobalAlloc(UINT flags, SIZE_T bytes)
{
    return s_callsLeft-- > 0 ? GlobalAlloc(flags, bytes) : nullptr;
}
BOOL WINAPI FailingOpen(HWND) { return FALSE; }
BOOL WINAPI FailingEmpty() { return FALSE; }
HANDLE WINAPI FailingSet(UINT, HANDLE) { return nullptr; }

// A copy or cut that cannot be made names its cause, leaves the text as it
// was and the clipboard as it was where the clipboard was not yet touched.
TEST_F(ClipView, ACopyThatCannotBeMadeSaysWhyAndACutDeletesNothing)
{
    // The "old" column shows the order of a copy: both blocks are made and the clipboard opened
    // before it is emptied. Failing to set the data comes after that, so there the old text is
    // already gone. One call left lets the CF_UNICODETEXT block through and fails the CF_TEXT
    // block.
    const struct Case {
        const char *what;
        void (*install)(ClipTextCalls &text, ClipCalls &clip);
        int callsLeft;
        const char *cause;
        const char *clipboardAfter; // CF_TEXT
    } cases[] = {
        {"the selection's UTF-16 copy", [](ClipTextCalls &c, ClipCalls &) { c.alloc = FailingAlloc; }, 0,
         "nicht genug Speicher", "old"},
        {"the CF_UNICODETEXT block", [](ClipTextCalls &c, ClipCalls &) { c.globalAlloc = FailingGlobalAlloc; }, 0,
         "nicht genug Speicher", "old"},
        {"the CF_TEXT block", [](ClipTextCalls &c, ClipCalls &) { c.globalAlloc = FailingGlobalAlloc; }, 1,
         "nicht genug Speicher", "old"},
        {"opening the clipboard", [](ClipTextCalls &, ClipCalls &c) { c.openClipboard = FailingOpen; }, 0,
         "anderen Programm", "old"},
        {"emptying the clipboard", [](ClipTextCalls &, ClipCalls &c) { c.emptyClipboard = FailingEmpty; }, 0,
         "nicht angenommen", "old"},
        {"setting the data", [](ClipTextCalls &, ClipCalls &c) { c.setClipboardData = FailingSet; }, 0,
         "nicht angenommen", "<none>"},
    };
    const ClipTextCalls system = ClipText_Calls;
    const ClipCalls systemClip = Clip_Calls;
    for (const Case &c : cases) {
        for (UINT command : {ID_EDIT_COPY, ID_EDIT_CUT}) {
            SCOPED_TRACE(std::string(c.what) + (command == ID_EDIT_CUT ? ", cut" : ", copy"));
            view->DeleteAll();
            Load(kText);
            ASSERT_TRUE(PutClipboard(CF_TEXT, GlobalOf("old", 4)));
            Select(1, 0, 2, 1);
            s_reported.clear();
            // Installed after the text and the clipboard are prepared, so that the command alone
            // meets the failure.
            c.install(ClipText_Calls, Clip_Calls);
            // A failure that stays: one short round of tries.
            Clip_Calls.patienceMs = 50;
            s_callsLeft = c.callsLeft;
            Command(command);
            // Both tables are global and are restored before the ASSERT below, which leaves the
            // test at once on failure and would otherwise pass the failing calls on to later
            // tests.
            ClipText_Calls = system;
            Clip_Calls = systemClip;
            ASSERT_EQ(1u, s_reported.size());
            EXPECT_NE(std::string::npos, s_reported[0].find(c.cause)) << s_reported[0];
            EXPECT_EQ(kText, Text());
            EXPECT_FALSE(view->IsModified());
            EXPECT_EQ(c.clipboardAfter, ClipboardBytes(CF_TEXT));
        }
    }

    // A text memory that cannot take the copy says so and keeps its text.
    view->DeleteAll();
    Load(kText);
    Select(0, 2, 5, 2);
    // The result is the number of characters copied, 5 for "gamma". The failed copy of "beta"
    // further down returns 0 and must leave this text in the memory.
    ASSERT_EQ(5, view->CopyToMemory(4));
    Select(0, 1, 4, 1);
    s_reported.clear();
    ClipText_Calls.alloc = FailingAlloc;
    s_callsLeft = 0;
    EXPECT_EQ(0, view->CopyToMemory(4));
    ClipText_Calls = system;
    ASSERT_EQ(1u, s_reported.size());
    EXPECT_NE(std::string::npos, s_reported[0].find("Textspeicher")) << s_reported[0];
    EXPECT_STREQ(L"gamma", view->GetMemories().Get(4));
}

// An owner of the view that decides as told and keeps what it was asked.
class FixedAdmission : public ITextAdmission {
public:
    explicit FixedAdmission(TextAdmission answer) : m_answer(answer) {}
    // Appends what it is asked, so a second question about the same paste would show up as a
    // doubled character in `asked`. If the view does not ask, `asked` stays empty.
    TextAdmission AdmitUnheld(const std::wstring &unheld) override
    {
        asked += unheld;
        return m_answer;
    }
    std::wstring asked;

private:
    TextAdmission m_answer;
};

TEST_F(ClipView, MemoriesCopyPasteAndLastAcrossARestart)
{
    Load("alpha beta");
    Select(0, 0, 5, 0);
    EXPECT_EQ(5, view->CopyToMemory(3));
    EXPECT_TRUE(ViewOptions & VIEWOPT_CHANGED);
    Select(6, 0, 7, 0);
    // The accelerator commands are numbered by memory: the first one plus 1 is memory 1, as the
    // checks after the restart confirm.
    EXPECT_EQ(1, view->CopyToMemoryAccel(ID_MEMORY_COPY_ACCEL_FIRST + 1));
    view->SetCursorPos(10, 0, 0);
    // Pasting returns 1 for "inserted", not a length: "alpha" gives 1 just as "b" does. An empty
    // memory gives 0.
    EXPECT_EQ(1, view->PasteFromMemory(3));
    EXPECT_EQ(1, view->PasteMemoryAccel(ID_MEMORY_PASTE_ACCEL_FIRST + 1)); // one character pastes too
    EXPECT_EQ(0, view->PasteFromMemory(4));                               // empty
    EXPECT_EQ("alpha betaalphab", Text());
    EXPECT_LT(0, view->UndoRedo(-1));
    EXPECT_EQ("alpha betaalpha", Text());

    // The next view (as after a restart) has the memories back.
    DestroyWindow(view->m_hWnd);
    EXPECT_FALSE(ViewOptions & VIEWOPT_CHANGED);
    view = NewView();
    ASSERT_NE(nullptr, view);
    EXPECT_STREQ(L"alpha", view->GetMemories().Get(3));
    EXPECT_STREQ(L"b", view->GetMemories().Get(1));
    EXPECT_EQ(1, view->PasteFromMemory(1));
    EXPECT_EQ("b", Text());
}

// A memory keeps characters the code page lacks; pasting them into a text
// that cannot hold them asks the owner first, as pasting the clipboard does.
TEST_F(ClipView, MemoriesKeepEveryCharacterAndAskBeforeLosingOne)
{
    // The literal is split because a hex escape takes in all hex digits that follow: "\xACb" would
    // be read as one escape. Columns 1 to 3 select the omega and the euro sign.
    Load("a\xCE\xA9\xE2\x82\xAC" "b");
    Select(1, 0, 3, 0);
    EXPECT_EQ(2, view->CopyToMemory(7));
    EXPECT_STREQ(L"\u03A9\u20AC", view->GetMemories().Get(7));
    // The code page has the euro sign but not the omega, so the owner is asked about the omega
    // alone. Admitting all inserts both, admitting without the unheld ones inserts the euro sign,
    // and admitting nothing returns 0.
    const struct {
        TextAdmission answer;
        int inserted;
        const char *after;
    } cases[] = {
        {ADMIT_ALL, 1, "\xCE\xA9\xE2\x82\xAC|"},
        {ADMIT_WITHOUT_UNHELD, 1, "\xE2\x82\xAC|"},
        {ADMIT_NOTHING, 0, "|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        view->DeleteAll();
        Load("|");
        view->SetCursorPos(0, 0, 0);
        FixedAdmission admission(c.answer);
        view->SetTextAdmission(&admission);
        EXPECT_EQ(c.inserted, view->PasteFromMemory(7));
        EXPECT_EQ(c.after, Text());
        EXPECT_EQ(L"\u03A9", admission.asked);
        // The view holds a pointer to a local object, so it is taken away before the object goes
        // out of scope at the end of the pass.
        view->SetTextAdmission(nullptr);
    }
}

TEST_F(ClipView, KeySnippetsTakeCtrlKeysWithoutShift)
{
    // The view's settings key doubles as the format key below which the
    // snippets lie (the user's copy: no machine-wide key in tests).
    WriteString("ClipTest", ".txt", "plain");
    WriteString("ClipTest\\PLAIN\\Accel", "a", "S:saved\\n");
    WriteString("ClipTest\\PLAIN\\Accel", "b", "A:all");
    WriteString("ClipTest\\PLAIN\\Accel", "c", "\xFC:ue");
    WriteString("ClipTest\\PLAIN\\Accel", "d", "B:\\0tail"); // decodes to nothing
    EXPECT_EQ(0, view->LoadKeySnippets(".none"));
    // Returns 1 for "loaded", not the number of snippets. The format name "plain" finds the key
    // "PLAIN" because registry key names ignore case.
    ASSERT_EQ(1, view->LoadKeySnippets(".txt"));
    Load("x");
    view->SetCursorPos(1, 0, 0);
    // The rows build on one another: the text is not reset between them, so each expected text
    // contains what the earlier keys pasted.
    struct Case {
        UINT key;
        bool shift;
        const char *text;
    } cases[] = {
        {'S', false, "xsaved\r\n"},
        {'S', true, "xsaved\r\n"},     // Ctrl+Shift+S is no snippet
        {0xBA, false, "xsaved\r\nue"}, // the 'ü' key
        {'A', false, "xsaved\r\nueall"},
    };
    for (const Case &c : cases) {
        HoldKeys(true, c.shift);
        // The hook is called directly and no key message is sent, so the modifiers come from the
        // key table HoldKeys has just set.
        view->OnKeyDownHook(c.key, 0);
        EXPECT_EQ(c.text, Text()) << c.key << (c.shift ? " with Shift" : "");
    }
    EXPECT_EQ(0, view->GetSelectionMode());
    HoldKeys(true, true);
    view->OnKeyDownHook('A', 0); // Ctrl+Shift+A still selects all
    EXPECT_EQ(2, view->GetSelectionMode());
    // An empty snippet pastes nothing: the selection stays.
    HoldKeys(true, false);
    view->OnKeyDownHook('B', 0);
    EXPECT_EQ("xsaved\r\nueall", Text());
    EXPECT_EQ(2, view->GetSelectionMode());
    // A null name drops the loaded snippets, and the slot for S is empty again.
    EXPECT_EQ(0, view->LoadKeySnippets(nullptr));
    EXPECT_EQ(nullptr, view->GetKeySnippets().Get('S' - '0'));
}

TEST_F(ClipView, CtrlKeysCutCopyPasteAndUndo)
{
    Load("cut me");
    Select(0, 0, 4, 0);
    HoldKeys(true, false);
    // 1 means that the hook has handled the key.
    EXPECT_EQ(1, view->OnKeyDownHook('X', 0));
    EXPECT_EQ("me", Text());
    // Pasting at the end, not where the cut took place, gives a text that differs from the loaded
    // one, so undo and redo can be told apart.
    view->SetCursorPos(2, 0, 0);
    EXPECT_EQ(1, view->OnKeyDownHook('V', 0));
    EXPECT_EQ("mecut ", Text());
    EXPECT_EQ(1, view->OnKeyDownHook('Z', 0));
    EXPECT_EQ("me", Text());
    EXPECT_EQ(1, view->OnKeyDownHook('Y', 0));
    EXPECT_EQ("mecut ", Text());
}

TEST_F(ClipView, ColumnPasteCountsDownTheLines)
{
    Load("a1\r\na2\r\na3\r\na4");
    ASSERT_TRUE(PutClipboard(CF_TEXT, GlobalOf("009", 4)));
    Select(1, 0, 2, 0);
    HoldKeys(true, true);
    EXPECT_EQ(1, view->OnKeyDownHook(VK_CLEAR, 0));
    EXPECT_EQ(1, view->OnKeyDownHook(VK_CLEAR, 0));
    EXPECT_EQ("a009\r\na010\r\na3\r\na4", Text());
    EXPECT_EQ("011", ClipboardBytes(CF_TEXT));
    EXPECT_EQ(CPoint(1, 2), view->GetAnchor());
    EXPECT_EQ(CPoint(2, 2), view->GetCursorPos());

    ASSERT_TRUE(PutClipboard(CF_TEXT, GlobalOf("0x0F", 5)));
    EXPECT_EQ(1, view->OnKeyDownHook(VK_CLEAR, 0));
    EXPECT_EQ("0x10", ClipboardBytes(CF_TEXT));
    // Shift alone pastes without counting.
    HoldKeys(false, true);
    EXPECT_EQ(1, view->OnKeyDownHook(VK_CLEAR, 0));
    EXPECT_EQ("a009\r\na010\r\na0x0F\r\na0x10", Text());
    EXPECT_EQ("0x10", ClipboardBytes(CF_TEXT));
}

TEST_F(ClipView, OwnDropMovesAsOneStepAndOntoTheSelectionDoesNothing)
{
    Load("move me\r\nhere");
    Select(0, 0, 5, 0); // "move "
    FakeData data;
    const std::wstring dragged = L"move ";
    data.Offer(CF_UNICODETEXT, dragged.c_str(), (dragged.size() + 1) * 2);
    COleDataObject object;
    object.Attach(&data, FALSE);
    view->SetOwnDrag(true);

    EXPECT_EQ(DROPEFFECT_MOVE, view->OnDragEnter(&object, 0, PointOf(2, 0)));
    EXPECT_EQ(DROPEFFECT_COPY, view->OnDragOver(&object, MK_CONTROL, PointOf(2, 0)));
    EXPECT_EQ(DROPEFFECT_MOVE, view->OnDragOver(&object, 0, PointOf(2, 0)));
    EXPECT_EQ(view, CTextView::GetDropView());
    // Dropping into the selection itself is refused, so the caller sees no move, and the drop view
    // is given up all the same.
    EXPECT_FALSE(view->OnDrop(&object, DROPEFFECT_MOVE, PointOf(2, 0)));
    EXPECT_EQ("move me\r\nhere", Text());
    EXPECT_EQ(nullptr, CTextView::GetDropView());

    view->OnDragOver(&object, 0, PointOf(4, 1));
    EXPECT_TRUE(view->OnDrop(&object, DROPEFFECT_MOVE, PointOf(4, 1)));
    EXPECT_EQ("me\r\nheremove ", Text());
    EXPECT_EQ(CPoint(9, 1), view->GetCursorPos());
    EXPECT_LT(0, view->UndoRedo(-1));
    EXPECT_EQ("move me\r\nhere", Text());

    // On the selection's own line right of it, the cell moves left with it.
    Select(0, 0, 5, 0);
    view->OnDragOver(&object, 0, PointOf(7, 0));
    // Column 7 is the end of "move me". With the five selected characters gone it becomes 7 - 5 =
    // 2, the end of "me".
    EXPECT_TRUE(view->OnDrop(&object, DROPEFFECT_MOVE, PointOf(7, 0)));
    EXPECT_EQ("memove \r\nhere", Text());

    // A copy keeps the selection's text.
    EXPECT_LT(0, view->UndoRedo(-1));
    Select(0, 0, 5, 0);
    view->OnDragOver(&object, MK_CONTROL, PointOf(0, 1));
    EXPECT_TRUE(view->OnDrop(&object, DROPEFFECT_COPY, PointOf(0, 1)));
    EXPECT_EQ("move me\r\nmove here", Text());
    view->SetOwnDrag(false);
    object.Detach();
}

TEST_F(ClipView, ForeignDropsAreBoundedAndRefusedWhereTheyMayNot)
{
    Load("ab");
    COleDataObject object;
    FakeData unterminated;
    // Four characters in 8 bytes: the length has to come from the size of the block, because
    // looking for a terminator would run past its end.
    unterminated.Offer(CF_UNICODETEXT, L"wxyz", 8); // no terminator in the block
    object.Attach(&unterminated, FALSE);
    // Ctrl does not turn this into a copy, unlike in a drag of the view's own selection.
    EXPECT_EQ(DROPEFFECT_MOVE, view->OnDragEnter(&object, MK_CONTROL, PointOf(1, 0)));
    EXPECT_TRUE(view->OnDrop(&object, DROPEFFECT_MOVE, PointOf(1, 0)));
    EXPECT_EQ("awxyzb", Text());

    // Being read-only, having drops switched off and being offered no usable format each lead to
    // DROPEFFECT_NONE. The first two are undone before the next check so that one reason is tested
    // at a time.
    view->SetEditable(0);
    EXPECT_EQ(DROPEFFECT_NONE, view->OnDragEnter(&object, 0, PointOf(0, 0)));
    EXPECT_FALSE(view->OnDrop(&object, DROPEFFECT_MOVE, PointOf(0, 0)));
    view->SetEditable(1);
    view->EnableDrops(false);
    EXPECT_EQ(DROPEFFECT_NONE, view->OnDragEnter(&object, 0, PointOf(0, 0)));
    view->EnableDrops(true);
    object.Detach();

    FakeData other;
    other.Offer(CF_BITMAP, "x", 1);
    object.Attach(&other, FALSE);
    EXPECT_EQ(DROPEFFECT_NONE, view->OnDragEnter(&object, 0, PointOf(0, 0)));
    EXPECT_FALSE(view->OnDrop(&object, DROPEFFECT_COPY, PointOf(0, 0)));
    object.Detach();
    EXPECT_EQ("awxyzb", Text());
}

TEST_F(ClipView, DropsOfCharactersTheFormatLacksGoInAsTheOwnerDecides)
{
    // "moΩv" dropped, from another program at cell 1 and as the view's own
    // selection moved to the line's end; a refused move keeps the selection.
    const std::wstring dropped = L"mo\u03A9v";
    // Without the omega "mov" goes in at column 1: "m" + "mov" + the rest. In the own move the
    // selection "moΩv" leaves "e", the target moves from column 5 to 1, and "mov" follows it.
    // There the omega is lost from the text altogether, so a refusal must come before anything is
    // deleted.
    const struct {
        TextAdmission answer;
        bool own;
        const char *after;
    } cases[] = {
        {ADMIT_NOTHING, false, "mo\xCE\xA9ve"},
        {ADMIT_WITHOUT_UNHELD, false, "mmovo\xCE\xA9ve"},
        {ADMIT_ALL, false, "mmo\xCE\xA9vo\xCE\xA9ve"},
        {ADMIT_NOTHING, true, "mo\xCE\xA9ve"},
        {ADMIT_WITHOUT_UNHELD, true, "emov"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        view->DeleteAll();
        Load("mo\xCE\xA9ve");
        FixedAdmission admission(c.answer);
        view->SetTextAdmission(&admission);
        FakeData data;
        data.Offer(CF_UNICODETEXT, dropped.c_str(), (dropped.size() + 1) * 2);
        COleDataObject object;
        object.Attach(&data, FALSE);
        if (c.own)
            Select(0, 0, 4, 0);
        view->SetOwnDrag(c.own);
        const CPoint cell = c.own ? PointOf(5, 0) : PointOf(1, 0);
        view->OnDragEnter(&object, 0, cell);
        // OnDrop returns a BOOL; comparing it with FALSE makes it a plain bool that can be checked
        // against the other side.
        EXPECT_EQ(c.answer != ADMIT_NOTHING, view->OnDrop(&object, DROPEFFECT_MOVE, cell) != FALSE);
        EXPECT_EQ(c.after, Text());
        EXPECT_EQ(L"\u03A9", admission.asked);
        view->SetOwnDrag(false);
        view->SetTextAdmission(nullptr);
        object.Detach();
    }
}

TEST_F(ClipView, ClickIntoTheSelectionArmsADragAndAPlainClickMovesTheCaret)
{
    Load("drag this text");
    Select(0, 0, 9, 0);
    const CPoint inside = PointOf(2, 0);
    // A press inside the selection may start a drag, so the selection stays until it is clear what
    // follows. Released without a move, it counts as a click: the selection goes and the caret
    // moves to the pressed cell.
    SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    EXPECT_TRUE(view->IsDragArmed());
    EXPECT_EQ(1, view->GetSelectionMode());
    SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    EXPECT_FALSE(view->IsDragArmed());
    EXPECT_EQ(0, view->GetSelectionMode());
    EXPECT_EQ(CPoint(2, 0), view->GetCursorPos());

    // A button released outside the view leaves no arm for the next click.
    Select(0, 0, 9, 0);
    SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    const CPoint after = PointOf(12, 0);
    // Column 12 lies outside the selection of columns 0 to 9. This second press comes without a
    // release before it, and it has to clear the arm the first one set.
    SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(after.x, after.y));
    EXPECT_FALSE(view->IsDragArmed());
    SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(after.x, after.y));
    EXPECT_EQ(CPoint(12, 0), view->GetCursorPos());
    EXPECT_EQ(0, view->GetSelectionMode());

    // Without drags the click places the caret at once.
    Select(0, 0, 9, 0);
    view->EnableDrags(false);
    SendMessageA(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
    EXPECT_FALSE(view->IsDragArmed());
    SendMessageA(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(CPoint(2, 0), view->GetCursorPos());
}

} // namespace
