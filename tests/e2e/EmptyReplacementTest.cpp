// A match that "Ändern" replaces by nothing, as a user does it by keys:
// Strg+Z brings the match back, and the next Strg+Z what was typed before.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/resource.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

// Presses the keys that save the text and waits for the file to hold
// `expected`; what it holds goes to `bytes`.
bool SavedByKeys(const std::string &path, const std::string &expected, std::string &bytes)
{
    const FileStamp before = FileStampOf(path);
    PressChord(VK_CONTROL, 'S');
    return WaitForSave(path, before, expected, bytes);
}

// Sets a check box or radio button of a dialog as a click would leave it.
void SetChecked(HWND dialog, int id, bool checked)
{
    SendWithin(GetDlgItem(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

TEST(EmptyReplacement, TheMatchAndEveryStepBeforeItComeBackOnUndo)
{
    TempDir dir;
    const std::string path = dir.File("leer.txt");
    ASSERT_TRUE(WriteFileBytes(path, "abc abc\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    TypeUnits(L"Z");
    PressKey(VK_HOME);

    PressChord(VK_CONTROL, 'H');
    HWND replace = editor.WaitForDialog("Ändern");
    ASSERT_NE(replace, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == replace; }));
    // The options another test may have left: plain text forwards from
    // the caret through the whole file.
    SetChecked(replace, IDC_FIND_WHOLE_WORDS, false);
    SetChecked(replace, IDC_FIND_PATTERNS, false);
    SetChecked(replace, IDC_FIND_WHOLE_TEXT, false);
    SetChecked(replace, IDC_FIND_BACKWARDS, false);
    SetChecked(replace, IDC_FIND_FORWARDS, true);
    SetChecked(replace, IDC_REPLACE_SELECTION, false);
    SetChecked(replace, IDC_REPLACE_WHOLE_FILE, true);
    HWND searchField = GetDlgItem(replace, IDC_FIND_TEXT), replacementField = GetDlgItem(replace, IDC_REPLACE_TEXT);
    ASSERT_TRUE(WaitFor([&] { return IsChild(searchField, FocusOf(replace)); }));
    SendWithin(searchField, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    TypeUnits(L"b");
    PressKey(VK_TAB); // selects what the field holds from an earlier run
    ASSERT_TRUE(WaitFor([&] { return IsChild(replacementField, FocusOf(replace)); }));
    SendWithin(replacementField, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    PressKey(VK_DELETE);
    ASSERT_TRUE(WaitFor([&] { return FieldText(replace, IDC_REPLACE_TEXT).empty(); }));
    ASSERT_EQ(L"b", FieldText(replace, IDC_FIND_TEXT));

    PressKey(VK_RETURN); // "OK"
    HWND question = editor.WaitForDialog("Text ändern ?");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == question; }));
    PressKey(VK_RETURN); // "Ja"
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    question = editor.WaitForDialog("Text ändern ?"); // the second match
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == question; }));
    PressKey(VK_ESCAPE); // "Abbrechen"
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question) && !IsWindow(replace); }));
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    std::string bytes;
    EXPECT_TRUE(SavedByKeys(path, "Zac abc\r\n", bytes)) << ::testing::PrintToString(bytes);
    PressChord(VK_CONTROL, 'Z');
    EXPECT_TRUE(SavedByKeys(path, "Zabc abc\r\n", bytes)) << ::testing::PrintToString(bytes);
    PressChord(VK_CONTROL, 'Z');
    EXPECT_TRUE(SavedByKeys(path, "abc abc\r\n", bytes)) << ::testing::PrintToString(bytes);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
