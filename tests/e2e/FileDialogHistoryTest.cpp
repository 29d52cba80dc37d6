// The folder history of the editor's file dialogs as the user meets it: the
// list under the name field of the next dialog.
#include "tests/e2e/EditorProcess.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qwtest;

namespace {

// Gives "Speichern unter" and waits for its dialog; null when none came.
HWND OpenSaveAs(EditorProcess &editor, HWND frame)
{
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    return editor.WaitForDialog("Speichern unter");
}

// The entries of the history combo's list, in its order, in the code page.
std::vector<std::string> HistoryEntries(HWND combo)
{
    std::vector<std::string> entries;
    const LRESULT count = SendWideWithin(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH + 2] = L"";
        char ansi[2 * MAX_PATH] = "";
        const LRESULT length = SendWideWithin(combo, CB_GETLBTEXTLEN, i, 0);
        if (length > 0 && length <= MAX_PATH &&
            SendWideWithin(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) == length &&
            WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr) > 0)
            entries.push_back(ansi);
    }
    return entries;
}

bool StartsWithNoCase(const std::string &text, const std::string &start)
{
    return text.size() >= start.size() && lstrcmpiA(text.substr(0, start.size()).c_str(), start.c_str()) == 0;
}

} // namespace

// "Speichern unter" with the name of a file that does not exist yet, given
// with its folder or without it (in the dialog that shows the folder of the
// file saved before): the next dialog's history offers the folder the file
// went to first, and never the file's own path.
TEST(FileDialogHistory, ANewFileSavedUnderItsNameLeavesItsFolder)
{
    TempDir dir;
    const std::string folder = dir.Path() + "\\";
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    SendWithin(view, WM_CHAR, 'n', 1);
    const struct {
        std::string typed, file;
    } saves[] = {{dir.File("neu.txt"), dir.File("neu.txt")}, {"zwei.txt", dir.File("zwei.txt")}};
    for (const auto &save : saves) {
        SCOPED_TRACE(save.typed);
        HWND dialog = OpenSaveAs(editor, frame);
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextA(dialog, FileDialogNameField(dialog), save.typed.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        std::string bytes;
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(save.file, bytes) && !bytes.empty(); }));

        dialog = OpenSaveAs(editor, frame);
        ASSERT_NE(dialog, nullptr);
        HWND combo = HistoryCombo(dialog);
        ASSERT_NE(combo, nullptr);
        std::vector<std::string> entries;
        EXPECT_TRUE(WaitFor([&] { return !(entries = HistoryEntries(combo)).empty(); }));
        EXPECT_TRUE(!entries.empty() && lstrcmpiA(entries[0].c_str(), folder.c_str()) == 0)
            << (entries.empty() ? "no history" : entries[0]);
        for (const std::string &entry : entries)
            if (StartsWithNoCase(entry, folder)) {
                EXPECT_EQ(entry.size(), folder.size()) << entry;
            }
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
