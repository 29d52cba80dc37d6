// The clipboard and drops in the running editor, as a user and another
// program see them: copied text arrives on the real clipboard in both text
// formats, clipboard text is pasted into the file, and this test process
// drops text and a file onto the editor's view through OLE.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/Support/TestSupport.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/AnsiView.h"
#include "Framework/AfxRes.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const int kViewId = 0xE900;
const char kBom[] = "\xEF\xBB\xBF";

LPARAM Cell(int column, int line) { return column + line * 65536; }

std::wstring ClipboardWide()
{
    std::wstring text = L"<none>";
    if (!OpenClipboard(nullptr))
        return L"<busy>";
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *units = data ? (const wchar_t *)GlobalLock(data) : nullptr;
    if (units) {
        text = units;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(Clipboard, CopyAndPasteReachTheRealClipboardAndTheFile)
{
    TempDir dir;
    const std::string path = dir.File("clip.txt");
    ASSERT_TRUE(WriteFileBytes(path, std::string(kBom) + "first \xCE\xA9 line\r\nsecond\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);

    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(6, 0));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(12, 0));
    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
    EXPECT_EQ(L"\u03A9 line", ClipboardWide());

    ASSERT_TRUE(PutClipboardWide(L"\u20AC\u03A3\r\nnew"));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
    SendWithin(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
    EXPECT_EQ(std::string(kBom) + "first \xCE\xA9 line\r\n\xE2\x82\xAC\xCE\xA3\r\nnewsecond\r\n", SaveOver(frame, path));
    SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(std::string(kBom) + "first \xCE\xA9 line\r\nsecond\r\n", SaveOver(frame, path));

    // Cut keeps the text on the clipboard and takes it from the file.
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(3, 1));
    SendWithin(frame, WM_COMMAND, ID_EDIT_CUT, 0);
    EXPECT_EQ(L"sec", ClipboardWide());
    EXPECT_EQ(std::string(kBom) + "first \xCE\xA9 line\r\nond\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Strg+F1 to F9 and Strg+F10 copy the selection into the ten text
// memories, Strg+Shift with the same key pastes it, and the memories are
// there again after a restart.
TEST(Clipboard, TextMemoryKeysCopyPasteAndLastAcrossARestart)
{
    TempDir dir;
    const std::string path = dir.File("memories.txt");
    ASSERT_TRUE(WriteFileBytes(path, "alpha beta\r\n"));
    std::string saved;
    const auto savesAs = [&](HWND frame, const std::string &expected) {
        return WaitFor([&] { return (saved = SaveOver(frame, path)) == expected; });
    };
    // Keys arrive through the input queue after messages sent meanwhile: a
    // caret key pressed behind a copy key shows when the copy has been done.
    const auto pressThenMove = [](HWND view, WORD key, WORD move, LRESULT caret) {
        PressChord(VK_CONTROL, key);
        PressKey(move);
        return WaitFor([&] { return SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0) == caret; });
    };
    {
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, kViewId);
        ASSERT_NE(view, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 0));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(5, 0));
        ASSERT_TRUE(pressThenMove(view, VK_F1, VK_END, Cell(10, 0))); // memory 1: "alpha"
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(6, 0));
        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(10, 0));
        ASSERT_TRUE(pressThenMove(view, VK_F10, VK_HOME, Cell(0, 0))); // memory 0: "beta"
        EXPECT_EQ("alpha beta\r\n", SaveOver(frame, path));

        SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(0, 1));
        PressChord(VK_CONTROL, VK_SHIFT, VK_F1);
        ASSERT_TRUE(savesAs(frame, "alpha beta\r\nalpha\r\n")) << saved;
        PressChord(VK_CONTROL, VK_SHIFT, VK_F10);
        EXPECT_TRUE(savesAs(frame, "alpha beta\r\nalphabeta\r\n")) << saved;
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
    ASSERT_TRUE(WriteFileBytes(path, "\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    PressChord(VK_CONTROL, VK_SHIFT, VK_F10);
    ASSERT_TRUE(savesAs(frame, "beta\r\n")) << saved;
    PressChord(VK_CONTROL, VK_SHIFT, VK_F1);
    EXPECT_TRUE(savesAs(frame, "betaalpha\r\n")) << saved;
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A data object with fixed global blocks, and a drop source that lets the
// drag run a few steps over the target and then drops.
class DragData : public IDataObject, public IDropSource {
public:
    void Offer(UINT format, const void *data, size_t size)
    {
        m_formats.push_back(format);
        m_data.emplace_back((const char *)data, size);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject))
            *out = static_cast<IDataObject *>(this);
        else if (IsEqualIID(iid, IID_IDropSource))
            *out = static_cast<IDropSource *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        for (size_t i = 0; i < m_formats.size(); ++i)
            if (m_formats[i] == format->cfFormat && (format->tymed & TYMED_HGLOBAL)) {
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, m_data[i].size());
                memcpy(GlobalLock(block), m_data[i].data(), m_data[i].size());
                GlobalUnlock(block);
                medium->tymed = TYMED_HGLOBAL;
                medium->hGlobal = block;
                medium->pUnkForRelease = nullptr;
                return S_OK;
            }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *format) override
    {
        for (UINT offered : m_formats)
            if (offered == format->cfFormat && (format->tymed & TYMED_HGLOBAL))
                return S_OK;
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC **out) override
    {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (UINT offered : m_formats)
            formats.push_back({(CLIPFORMAT)offered, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return SHCreateStdEnumFmtEtc((UINT)formats.size(), formats.data(), out);
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *out) override
    {
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override
    {
        if (escape)
            return DRAGDROP_S_CANCEL;
        return ++m_steps >= 6 ? DRAGDROP_S_DROP : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    std::vector<UINT> m_formats;
    std::vector<std::string> m_data;
    int m_steps = 0;
};

// Drags the data from this process onto the start of the view's line (the
// left edge is column 0, or the margin, which drops there too); the effect.
DWORD DropOnto(HWND view, DragData &data, int line)
{
    const LRESULT cell = SendWithin(view, WM_VIEW_REQUEST, 20 /* VIEWREQ_GETCELLSIZE */, 0);
    const int height = HIWORD(cell) ? HIWORD(cell) : 16;
    POINT point = {2, line * height + height / 2};
    ClientToScreen(view, &point);
    SetCursorPos(point.x, point.y);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(static_cast<IDataObject *>(&data), static_cast<IDropSource *>(&data),
               DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    return effect;
}

class OleDrop : public ::testing::Test {
protected:
    void SetUp() override { m_ole = SUCCEEDED(OleInitialize(nullptr)); }
    void TearDown() override
    {
        if (m_ole)
            OleUninitialize();
    }
    bool m_ole = false;
};

TEST_F(OleDrop, TextAndFilesFromAnotherProcess)
{
    ASSERT_TRUE(m_ole);
    TempDir dir;
    const std::string path = dir.File("target.txt");
    const std::string other = dir.File("other.txt");
    ASSERT_TRUE(WriteFileBytes(path, std::string(kBom) + "\r\n"));
    ASSERT_TRUE(WriteFileBytes(other, "dropped file\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    ASSERT_NE(view, nullptr);
    SetForegroundWindow(frame);

    DragData text;
    const std::wstring dropped = L"dropped \u20AC";
    text.Offer(CF_UNICODETEXT, dropped.c_str(), (dropped.size() + 1) * sizeof(wchar_t));
    const DWORD effect = DropOnto(view, text, 0);
    if (effect == DROPEFFECT_NONE)
        GTEST_SKIP() << "this Wine delivers no drop to a window of another process";
    EXPECT_EQ(std::string(kBom) + "dropped \xE2\x82\xAC\r\n", SaveOver(frame, path));

    // A dropped file is opened in place of the text.
    std::string drop(sizeof(DROPFILES), '\0');
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    memcpy(&drop[0], &header, sizeof(header));
    drop += other;
    drop.append(2, '\0');
    DragData files;
    files.Offer(CF_HDROP, drop.data(), drop.size());
    // The text was saved above, so no save prompt comes first.
    DropOnto(view, files, 0);
    EXPECT_TRUE(WaitFor([&] {
        char title[MAX_PATH] = "";
        GetWindowTextA(frame, title, sizeof(title));
        return strstr(title, "other.txt") != nullptr;
    }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

} // namespace
