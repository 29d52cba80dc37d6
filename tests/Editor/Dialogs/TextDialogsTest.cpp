// The sort, suffix and text-length dialogs: the column numbers packed into
// four bytes, the values each dialog keeps in its registry key, and the
// input each refuses with its message while staying open.
#include "Editor/Dialogs/CalcLengthDialog.h"
#include "Editor/Dialogs/SortDialog.h"
#include "Editor/Dialogs/SuffixDialog.h"
#include "Editor/Edit/TextTransform.h"
#include "Editor/resource.h"

#include "SysLib/RegKeys.h"
#include "WinKit/MsgBox.h"

#include "tests/Editor/EditorRegKey.h"
#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qwtest;

namespace {

// The first column sits in the lowest byte, so 0x050301 reads "1, 3, 5". Zero bytes above the
// highest used column are not printed, but a zero between two columns is: 0x070002 gives "2, 0,
// 7", and a value of 0 still gives "0".
TEST(SortColumns, FormatAndParse)
{
    EXPECT_STREQ("1, 3, 5", SortColumns_Format(0x050301).GetString());
    EXPECT_STREQ("1", SortColumns_Format(1).GetString());
    EXPECT_STREQ("0", SortColumns_Format(0).GetString());
    EXPECT_STREQ("2, 0, 7", SortColumns_Format(0x070002).GetString());
    // Anything that is not a digit separates numbers, and at most four are taken: 4, 9, 255 and 1
    // fill the bytes from the lowest up to 0x01FF0904, and the fifth, 8, is dropped. Empty text is
    // valid and means 0.
    struct Case {
        const char *text;
        bool valid;
        unsigned columns;
    } cases[] = {
        {"2;7", true, 0x0702},
        {"1, 3, 5", true, 0x050301},
        {"  x4 y9 z255 w1 v8", true, 0x01FF0904},
        {"", true, 0},
        {"255", true, 255},
        {"300", false, 0xAAAA}, // not column 44
        {"1, 256", false, 0xAAAA},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so that a refused text can be seen to leave the caller's value
        // untouched. 300 cut to a byte would be 44, and "1, 256" must not store its valid first
        // number either.
        unsigned columns = 0xAAAA;
        EXPECT_EQ(c.valid, SortColumns_Parse(c.text, columns)) << c.text;
        EXPECT_EQ(c.columns, columns) << c.text;
    }
}

// A dialog run under the test's own application key.
class TextDialogs : public EditorRegKey {
protected:
    void SetUp() override
    {
        EditorRegKey::SetUp();
        // The last component of the path becomes the application name. Without a backslash rfind
        // returns npos, and npos + 1 is 0, which takes the whole path.
        m_appName = m_path.substr(m_path.rfind('\\') + 1);
        CRegKeys::SetAppKeyNames("QW-EditorTests", m_appName.c_str());
        CSuffixDialog::ForgetPosition();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the names go back to null before the base class
        // tears down.
        CRegKeys::SetAppKeyNames(nullptr, nullptr);
        EditorRegKey::TearDown();
    }

    DWORD ReadDword(const char *key, const char *name)
    {
        // The call's result is not checked. A missing key or value leaves 0xDEAD in place, so even
        // an expected 0 cannot match by accident.
        DWORD value = 0xDEAD, size = sizeof(value);
        RegGetValueA(HKEY_CURRENT_USER, Path(key).c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }

    // Presses OK with the field text, expects the message box with the
    // caption and text, and closes it; the dialog must still be open.
    static void Refused(DialogDriver &d, HWND dialog, int field, const char *text, const char *caption,
                        const char *message)
    {
        d.SetText(dialog, field, text);
        d.Click(dialog, IDOK);
        HWND box = d.WaitDialog(caption);
        if (!box)
            return;
        // Read and closed on the dialogs' own thread, inside the box's
        // loop, once it has set itself up; its text is drawn by itself and
        // kept in its data.
        std::string shown = "none";
        HWND owner = nullptr;
        // The lambda fills shown and owner by reference and both are read right after, so this
        // needs OnTestThread to return only once the lambda has run.
        d.OnTestThread([&] {
            const MsgBoxData *data = (const MsgBoxData *)GetPropA(box, "ROS_MSGBOX");
            if (data && data->text)
                shown = data->text;
            owner = data ? data->owner : nullptr;
            // Posted, not sent: the box handles the command later in its own loop, after data has
            // been read and the lambda has returned.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        // A substring is enough here. A box without the property leaves "none", which ends up in
        // the failure text.
        if (shown.find(message) == std::string::npos)
            d.Fail("message: " + shown);
        if (owner != dialog)
            d.Fail("the box does not belong to the dialog");
        // The box must be gone before the dialog is looked at, since only then does it show
        // whether the refusal left it open. The refused text stays in the field, so callers
        // overwrite it before the next OK.
        d.WaitGone(box);
        if (!IsWindow(dialog))
            d.Fail(std::string("the dialog closed after ") + text);
    }

    std::string m_appName;
};

TEST_F(TextDialogs, SortDialogKeepsItsChoices)
{
    WriteDword("SortDialog", "ColumnNumber", 0x050301);
    WriteDword("SortDialog", "ColumnMode", 0);
    WriteDword("SortDialog", "CaseSensitiv", 1);
    std::string shown;
    // Both start as the opposite of what is expected, so a driver that gives up early cannot pass
    // the checks.
    bool enabledBefore = true, enabledAfter = false;
    // The driver has to exist before DoModal, which blocks this thread until the dialog ends. What
    // the lambda writes is read only after Join.
    DialogDriver driver([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog("Zeilen sortieren");
        if (!dialog)
            return;
        shown = d.GetText(dialog, IDC_SORT_COLUMNS);
        enabledBefore = IsWindowEnabled(GetDlgItem(dialog, IDC_SORT_COLUMNS)) != FALSE;
        d.Press(dialog, IDC_SORT_COMMA);
        enabledAfter = IsWindowEnabled(GetDlgItem(dialog, IDC_SORT_COLUMNS)) != FALSE;
        Refused(d, dialog, IDC_SORT_COLUMNS, "300", "Fehler", "Bitte Spaltennummern von 0 bis 255 angeben !");
        d.SetText(dialog, IDC_SORT_COLUMNS, "2;7");
        d.Click(dialog, IDOK);
    });
    CSortDialog dialog;
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("1, 3, 5", shown);
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(0x0702u, dialog.columnNumbers);
    EXPECT_EQ((int)SORT_COLUMNS_COMMA, dialog.columnMode);
    EXPECT_EQ(1, dialog.caseSensitive);
    EXPECT_EQ(0x0702u, ReadDword("SortDialog", "ColumnNumber"));
    EXPECT_EQ(2u, ReadDword("SortDialog", "ColumnMode"));
    EXPECT_EQ(1u, ReadDword("SortDialog", "CaseSensitiv"));
    // This value was not written beforehand, so finding 0 instead of 0xDEAD shows that OK stores
    // it too.
    EXPECT_EQ(0u, ReadDword("SortDialog", "InvertOrder"));
}

TEST_F(TextDialogs, SuffixDialogRefusesBadColumnsOnlyAtAColumn)
{
    // Beyond the largest column: the dialog is expected to show 500 instead of the stored 900.
    WriteDword("SuffixDialog", "Column", 900);
    std::string shown;
    DialogDriver driver([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog("Suffixe anhängen");
        if (!dialog)
            return;
        shown = d.GetText(dialog, IDC_SUFFIX_COLUMN);
        Refused(d, dialog, IDC_SUFFIX_TEXT, "", "Warnung", "Bitte einen Text für das Suffix angeben !");
        // A space and one backslash; both must come through unchanged, in the member and later in
        // the history.
        d.SetText(dialog, IDC_SUFFIX_TEXT, " \\");
        d.Press(dialog, IDC_SUFFIX_AT_COLUMN);
        // 0 and 501 lie just outside the range of 1 to 500, and "x" is no number at all.
        for (const char *column : {"0", "501", "x"})
            Refused(d, dialog, IDC_SUFFIX_COLUMN, column, "Warnung",
                    "Bitte einen gültigen Wert für die Spalte angeben (1...500) !");
        d.SetText(dialog, IDC_SUFFIX_COLUMN, "12");
        d.Click(dialog, IDOK);
    });
    CSuffixDialog dialog;
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("500", shown);
    EXPECT_STREQ(" \\", dialog.suffix.GetString());
    EXPECT_EQ(12, dialog.column);
    EXPECT_EQ(12u, ReadDword("SuffixDialog", "Column"));
    EXPECT_EQ(1u, ReadDword("SuffixDialog", "Mode"));

    // Mode 0 takes any column text; the history brings the suffix back.
    std::string suffixShown;
    DialogDriver again([&](DialogDriver &d) {
        HWND box = d.WaitDialog("Suffixe anhängen");
        if (!box)
            return;
        suffixShown = d.GetText(box, IDC_SUFFIX_TEXT);
        // The first run stored mode 1, so mode 0 is chosen explicitly. Column 0, refused above, is
        // then accepted.
        d.Press(box, IDC_SUFFIX_AT_END);
        d.SetText(box, IDC_SUFFIX_COLUMN, "0");
        d.Click(box, IDOK);
    });
    CSuffixDialog second;
    EXPECT_EQ(IDOK, second.DoModal());
    EXPECT_EQ("", again.Join());
    EXPECT_EQ(" \\", suffixShown);
    EXPECT_EQ(0, second.mode);
}

// No values are written first, so the fields show the defaults 1 and 2. The checks run in the
// order length column, text column, then whether the two differ.
TEST_F(TextDialogs, CalcLengthDialogChecksInOrder)
{
    std::string lengthShown, textShown;
    DialogDriver driver([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog("Textlängen berechnen");
        if (!dialog)
            return;
        lengthShown = d.GetText(dialog, IDC_LENGTH_COLUMN);
        textShown = d.GetText(dialog, IDC_LENGTH_TEXT_COLUMN);
        // Both columns bad: the length column's message comes first.
        d.SetText(dialog, IDC_LENGTH_TEXT_COLUMN, "21");
        Refused(d, dialog, IDC_LENGTH_COLUMN, "0", "Fehler",
                "Bitte eine gültige Spalte für die Längenangabe eingeben !");
        // The length column is valid now, so the 21 still standing in the text column is what gets
        // refused.
        Refused(d, dialog, IDC_LENGTH_COLUMN, "3", "Fehler", "Bitte eine gültige Spalte für die Textangabe eingeben !");
        d.SetText(dialog, IDC_LENGTH_TEXT_COLUMN, "3");
        // Each column is valid by itself here; only their being equal is refused.
        Refused(d, dialog, IDC_LENGTH_COLUMN, "3", "Fehler", "Bitte zwei verschiedene Spalten wählen !");
        d.SetText(dialog, IDC_LENGTH_COLUMN, "20");
        d.Press(dialog, IDC_LENGTH_TAB);
        d.Press(dialog, IDC_LENGTH_RIGHT_ALIGN);
        d.Click(dialog, IDOK);
    });
    CCalcLengthDialog dialog;
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("1", lengthShown);
    EXPECT_EQ("2", textShown);
    EXPECT_EQ(20, dialog.lengthColumn);
    EXPECT_EQ(3, dialog.textColumn);
    EXPECT_EQ(3, dialog.mode);
    EXPECT_EQ(1, dialog.rightAlign);
    // Key and value names must match what the dialog writes letter for letter, otherwise ReadDword
    // returns 0xDEAD.
    EXPECT_EQ(20u, ReadDword("CalcLenghtDialog", "LengthColumn"));
    EXPECT_EQ(3u, ReadDword("CalcLenghtDialog", "TextColumnTxt"));
    EXPECT_EQ(3u, ReadDword("CalcLenghtDialog", "Mode"));
    EXPECT_EQ(1u, ReadDword("CalcLenghtDialog", "RightAlign"));
}

// The buttons of all three dialogs speak German, and their cancel button
// ends the dialog with IDCANCEL.
TEST_F(TextDialogs, CancelButtonsAreGerman)
{
    struct Case {
        const char *title;
        // The dialogs are of different classes, so each case wraps its own call. The dialog is
        // created only when run is called and lives until DoModal returns.
        std::function<INT_PTR()> run;
    } cases[] = {
        {"Zeilen sortieren", [] { return CSortDialog().DoModal(); }},
        {"Suffixe anhängen", [] { return CSuffixDialog().DoModal(); }},
        {"Textlängen berechnen", [] { return CCalcLengthDialog().DoModal(); }},
    };
    for (const Case &c : cases) {
        std::string cancel, texts;
        DialogDriver driver([&](DialogDriver &d) {
            HWND dialog = d.WaitDialog(c.title);
            if (!dialog)
                return;
            cancel = d.GetText(dialog, IDCANCEL);
            texts = d.AllTexts(dialog);
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, c.run()) << c.title;
        EXPECT_EQ("", driver.Join()) << c.title;
        EXPECT_EQ("Abbrechen", cancel) << c.title;
        // Empty texts would pass this check; a dialog that never appeared is caught by the
        // comparison with "Abbrechen" above.
        EXPECT_EQ(std::string::npos, texts.find("Cancel")) << c.title << ": " << texts;
    }
}

} // namespace
