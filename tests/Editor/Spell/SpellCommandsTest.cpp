// The spell commands of the document: the pass with its suggestion dialog,
// the context menu's suggestions and the options dialog.
#include "Editor/Dialogs/SpellDialog.h"
#include "Editor/Doc/TextDoc.h"
#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/Spell/SpellSuggest.h"
#include "Editor/Spell/SpellWord.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "TextLib/StringChain.h"

#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qwtest;

namespace {

// The driver finds boxes by their title, so these have to match the captions letter by letter. The
// two are not interchangeable: the suggestion dialog of the pass comes under this one, the options
// dialog and the notes under the next.
const char kSpellTitle[] = "Rechschreibprüfung";
const char kOptionsTitle[] = "Rechtschreibprüfung";

// Steps that read the texts of the next box of the spell commands and close
// it with OK.
std::function<void(DialogDriver &)> ReadNote(std::string &texts)
{
    // Holds a reference to `texts`: the string has to outlive the driver, and its content is there
    // to read once Join has returned.
    return [&texts](DialogDriver &d) {
        HWND box = d.WaitDialog(kOptionsTitle);
        if (!box)
            return;
        texts = d.AllTexts(box);
        d.Click(box, IDOK);
        d.WaitGone(box);
    };
}

// A document with one view, two lines of text and both word lists loaded. Three words are
// misspelt, "teh" twice in the first line and "Mtt" in the second, and the tests count on that
// number and order. The steps of a driver are set up before the command that opens the dialogs;
// Join afterwards gives the failures, empty when there were none.
class SpellCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveDictionaries();
        m_personal = m_dir.File("eigen.txt");
        ASSERT_TRUE(WriteFileBytes(m_dir.File("haupt.txt"), "the cat sat on mat map man Haus"));
        ASSERT_TRUE(WriteFileBytes(m_personal, "nat\n"));
        ASSERT_TRUE(RegisterDictionary("Default", m_dir.File("haupt.txt"), m_personal));

        m_view = new CTextView(2048, 1000, 0, "Text");
        // The document is a member of the fixture and must not delete itself when TearDown removes
        // its only view.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
        // The flags belong to the class and not to the view, so they would carry over into other
        // tests; TearDown puts them back.
        m_flags = CTextView::GetSpellFlags();
        // The last argument picks the list, 0 for the main and 1 for the personal one. Both have
        // to be registered by now.
        ASSERT_NE(nullptr, m_view->LoadDictionary("", 0, 0, 0));
        ASSERT_NE(nullptr, m_view->LoadDictionary("", 0, 0, 1));
        for (const char *line : {"teh cat sat on teh mat", "Mtt"})
            m_view->InsertLine(m_view->GetLineCount(), line, (int)strlen(line));
        // Without this, an undo in a test that changed nothing would take back the lines inserted
        // here.
        m_view->ClearUndo();
    }
    void TearDown() override
    {
        // Puts back the flags saved in SetUp, with a mask of all bits. It is called through the
        // view and so has to come before the delete.
        m_view->LoadDictionary("", m_flags, ~0u, 0);
        m_doc.RemoveView(m_view);
        delete m_view; // the last view frees the word lists
        RemoveDictionaries();
    }
    // The text comes with its length, which bounds the copy. A null text gives an empty string, so
    // the result does not tell a missing line from an empty one.
    std::string Line(int line)
    {
        int length = 0;
        const char *text = m_view->GetLineText(line, &length);
        return text ? std::string(text, length) : std::string();
    }

    TempDir m_dir;
    std::string m_personal;
    CTextDoc m_doc;
    CTextView *m_view = nullptr;
    unsigned m_flags = 0;
};

} // namespace

TEST_F(SpellCommands, AlwaysChangeReplacesEveryLaterWordInOneUndoStep)
{
    DialogDriver driver([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog(kSpellTitle);
        if (!dialog)
            return;
        if (d.GetText(dialog, IDC_SPELL_WORD) != "teh")
            d.Fail("first word: " + d.GetText(dialog, IDC_SPELL_WORD));
        if (d.GetText(dialog, IDC_SPELL_REPLACEMENT) != "the")
            d.Fail("closest suggestion: " + d.GetText(dialog, IDC_SPELL_REPLACEMENT));
        d.Click(dialog, IDC_SPELL_ALWAYS);
        // The next dialog has the same title. Without waiting for this one to go, WaitDialog could
        // find it again.
        d.WaitGone(dialog);
        // The second "teh" is changed without asking; "Mtt" asks.
        dialog = d.WaitDialog(kSpellTitle);
        if (!dialog)
            return;
        if (d.GetText(dialog, IDC_SPELL_WORD) != "Mtt")
            d.Fail("second word: " + d.GetText(dialog, IDC_SPELL_WORD));
        d.Click(dialog, IDC_SPELL_IGNORE);
        d.WaitGone(dialog);
    });
    m_doc.OnSpellCheck();
    EXPECT_EQ("", driver.Join());
    EXPECT_EQ("the cat sat on the mat", Line(0));
    EXPECT_EQ("Mtt", Line(1));
    // One step back has to undo both replacements, the one that was clicked and the one made
    // without asking.
    m_view->UndoRedo(-1);
    EXPECT_EQ("teh cat sat on teh mat", Line(0)) << "the pass is one undo step";
}

// A pass that changes nothing leaves no undo step and no change behind,
// whether it runs to the end or is cancelled.
TEST_F(SpellCommands, PassWithoutChangesLeavesNothingToUndo)
{
    // The text has three misspelt words. With 3, all of them are ignored and the pass runs to its
    // end; with 2, the third dialog is cancelled. The second round uses the same view and so
    // depends on the first leaving it unchanged.
    for (int ignored : {3, 2}) {
        DialogDriver driver([&](DialogDriver &d) {
            for (int i = 0; i <= ignored && i < 3; ++i) {
                HWND dialog = d.WaitDialog(kSpellTitle);
                if (!dialog)
                    return;
                d.Click(dialog, i < ignored ? IDC_SPELL_IGNORE : IDCANCEL);
                d.WaitGone(dialog);
            }
        });
        m_doc.OnSpellCheck();
        EXPECT_EQ("", driver.Join()) << ignored;
        EXPECT_EQ("teh cat sat on teh mat", Line(0));
        EXPECT_EQ(0, m_view->IsModified()) << ignored;
        // UndoRedo gives 0 when there is no step to take back.
        EXPECT_EQ(0, m_view->UndoRedo(-1)) << ignored << " ignored: the pass left an undo step";
    }
}

// Without a dictionary the pass does not start: a note says why and how to
// set one up; the options dialog, which then has none to offer, says so in
// place of its lists.
TEST_F(SpellCommands, MissingDictionaryIsExplained)
{
    RemoveDictionaries();
    // SetUp has already loaded the lists into memory, so removing the registry key is not enough.
    // This load, which now fails, is what leaves the view without a main list.
    ASSERT_EQ(nullptr, m_view->LoadDictionary("", 0, 0, 0));
    std::string note;
    DialogDriver command(ReadNote(note));
    m_doc.OnSpellCheck();
    EXPECT_EQ("", command.Join());
    EXPECT_NE(std::string::npos, note.find("kein Wörterbuch eingerichtet")) << note;
    EXPECT_NE(std::string::npos, note.find("HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Dictionary")) << note;
    EXPECT_EQ("teh cat sat on teh mat", Line(0));
    EXPECT_EQ(0, m_view->UndoRedo(-1));

    // Both start as the opposite of what is expected, so the test fails if the steps never reach
    // the dialog.
    bool listsShown = true, noteShown = false;
    DialogDriver options([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog(kOptionsTitle);
        if (!dialog)
            return;
        listsShown = IsWindowVisible(GetDlgItem(dialog, IDC_SPELL_MAIN)) != FALSE;
        noteShown = IsWindowVisible(GetDlgItem(dialog, IDC_SPELL_NO_DICTIONARY)) != FALSE;
        note = d.GetText(dialog, IDC_SPELL_NO_DICTIONARY);
        d.Click(dialog, IDCANCEL);
    });
    m_doc.OnSpellOptions();
    EXPECT_EQ("", options.Join());
    EXPECT_FALSE(listsShown);
    EXPECT_TRUE(noteShown);
    EXPECT_NE(std::string::npos, note.find("kein Wörterbuch eingerichtet")) << note;
}

// A list whose path is too long for a file name is not used, and the user is
// told which: at the pass, which needs the main list and so does not start,
// and when the options choose the dictionary.
TEST_F(SpellCommands, ListsWithTooLongAPathAreNamedInAMessage)
{
    const std::string folder = FolderOfLength(m_dir.Path(), 250);
    ASSERT_FALSE(folder.empty());
    // 250 + 1 + 13 characters make the 264 that the message has to name. The file is not written;
    // the length of its path is enough for the refusal.
    const std::string tooLong = folder + "\\words.txt.old";

    RemoveDictionaries();
    ASSERT_TRUE(RegisterDictionary("Default", tooLong, m_personal));
    ASSERT_EQ(nullptr, m_view->LoadDictionary("", 0, 0, 0));
    std::string note;
    DialogDriver check(ReadNote(note));
    m_doc.OnSpellCheck();
    EXPECT_EQ("", check.Join());
    EXPECT_NE(std::string::npos, note.find("Pfad der verwendeten Wortliste ist zu lang (264 Zeichen, höchstens 259)"))
        << note;
    EXPECT_NE(std::string::npos, note.find(tooLong)) << note;
    EXPECT_EQ("teh cat sat on teh mat", Line(0)) << "no pass without the main list";

    RemoveDictionaries();
    // Now the other way round: the main list is fine and the personal one has the long path.
    ASSERT_TRUE(RegisterDictionary("Default", m_dir.File("haupt.txt"), tooLong));
    // Otherwise the text of the first message, which names the same path, could satisfy the checks
    // below.
    note.clear();
    DialogDriver options([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog(kOptionsTitle);
        if (!dialog)
            return;
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
        // Goes on with the same driver. The message has the title of the options dialog, so that
        // dialog has to be gone before the wait for the message begins.
        ReadNote(note)(d);
    });
    m_doc.OnSpellOptions();
    EXPECT_EQ("", options.Join());
    EXPECT_NE(std::string::npos, note.find("Pfad der persönlichen Wortliste ist zu lang")) << note;
    EXPECT_NE(std::string::npos, note.find(tooLong)) << note;
    // The refused personal list does not keep the main list from being used.
    EXPECT_NE(nullptr, CTextView::GetDictionary(0));
    EXPECT_EQ(nullptr, CTextView::GetDictionary(1));
}

TEST_F(SpellCommands, CancelEndsThePassAndAdoptAddsToThePersonalList)
{
    // Every label shows its whole text ("Falsches Wort :" was cut short).
    std::string cut;
    DialogDriver cancel(OnNextDialog(
        [&cut](HWND dialog) {
            cut = CutOffTexts(dialog);
            // Posted, not sent, so that the dialog closes after this callback has returned and not
            // while it still runs.
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        kSpellTitle));
    m_doc.OnSpellCheck();
    EXPECT_EQ("", cancel.Join());
    EXPECT_EQ("", cut);
    EXPECT_EQ("teh cat sat on teh mat", Line(0));

    // Only the second line, selected: "Übernehmen" with the word itself adds
    // it to the personal list and leaves the text.
    m_view->MoveCursor(0, 1, false);
    // Column first, then line: this selects the three letters of "Mtt". The pass keeps to the
    // selection and does not ask about the "teh" before it.
    m_view->SelectTo(3, 1);
    DialogDriver adopt([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog(kSpellTitle);
        if (!dialog)
            return;
        // The field comes filled with a suggestion, which would replace the word; with the word
        // itself the text stays as it is.
        d.SetText(dialog, IDC_SPELL_REPLACEMENT, "Mtt");
        d.Click(dialog, IDC_SPELL_ADD);
        d.WaitGone(dialog);
    });
    m_doc.OnSpellCheck();
    EXPECT_EQ("", adopt.Join());
    EXPECT_EQ("Mtt", Line(1));
    // The word has to arrive in both places, the list in memory and, below, the file behind the
    // "nat" from SetUp.
    EXPECT_EQ(1, DictLookup(CTextView::GetDictionary(1), "Mtt"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(m_personal, bytes));
    EXPECT_EQ("nat\nMtt\n", bytes);
}

TEST_F(SpellCommands, ContextMenuOffersTheClosestWordsFirst)
{
    // The suggestions are called directly here, without the document or its menu hook, so they
    // have to be told which lists to search.
    SpellSuggest_SetDictionaries(CTextView::GetDictionary(0), CTextView::GetDictionary(1));
    HMENU menu = CreatePopupMenu();
    int count = SpellContextSuggestions(menu, "matt", ID_SPELL_SUGGESTION_FIRST, 0);
    ASSERT_GT(count, 0);
    ASSERT_LE(count, 8);
    EXPECT_EQ(count + 1, GetMenuItemCount(menu)) << "the suggestions and a separator";
    char first[32] = "";
    GetMenuStringA(menu, ID_SPELL_SUGGESTION_FIRST, first, sizeof(first), MF_BYCOMMAND);
    EXPECT_STREQ("mat", first);
    // The number kept with each suggestion is its distance from the word, so it may stay equal but
    // not fall from one to the next. "mat" comes first, being "matt" without one letter.
    for (int i = 1; i < count; ++i)
        EXPECT_LE(SpellSuggestionList().GetUserInt(i - 1), SpellSuggestionList().GetUserInt(i));
    DestroyMenu(menu);

    // A word nothing resembles leaves the menu alone.
    menu = CreatePopupMenu();
    EXPECT_EQ(0, SpellContextSuggestions(menu, "qqqqqq", ID_SPELL_SUGGESTION_FIRST, 0));
    // With no suggestions the separator is left out too.
    EXPECT_EQ(0, GetMenuItemCount(menu));
    DestroyMenu(menu);

    // Choosing the first replaces the word under the menu.
    ASSERT_EQ(1, SpellContextSuggestions(nullptr, "teh", ID_SPELL_SUGGESTION_FIRST, 0) >= 1 ? 1 : 0);
    m_view->MoveCursor(0, 0, false);
    m_view->SelectTo(3, 0);
    // The list still holds what the call for "teh" put there, and its first text is "the".
    // Inserted with the first three letters selected, it takes their place.
    m_view->InsertAtCaret(SpellSuggestionList().GetText(0), 0);
    EXPECT_EQ("the cat sat on teh mat", Line(0));
}

TEST_F(SpellCommands, OptionsDialogSetsTheFlagsAndTheDictionaries)
{
    // Value first, then the mask of bits to change: all options are off at the start. Press
    // toggles a box, so the two presses below switch on exactly the two options expected at the
    // end.
    m_view->SetSpellFlags(0, SPELL_OPTION_BITS);
    DialogDriver driver([&](DialogDriver &d) {
        HWND dialog = d.WaitDialog("Rechtschreibprüfung");
        if (!dialog)
            return;
        if (d.GetCheck(dialog, IDC_SPELL_ON) != 0)
            d.Fail("checking shown on");
        if (IsWindowVisible(GetDlgItem(dialog, IDC_SPELL_NO_DICTIONARY)))
            d.Fail("the note about a missing dictionary shows beside the dictionaries");
        d.Press(dialog, IDC_SPELL_ON);
        d.Press(dialog, IDC_SPELL_COMPOUNDS);
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    });
    m_doc.OnSpellOptions();
    EXPECT_EQ("", driver.Join());
    // The mask leaves out bits that are not options of the dialog.
    EXPECT_EQ(SPELL_ON | SPELL_COMPOUNDS, CTextView::GetSpellFlags() & SPELL_OPTION_BITS);
    // "Standart" is stored as the default dictionary's empty name.
    EXPECT_STREQ("", CTextView::GetDictionaryName(0));
    EXPECT_STREQ("", CTextView::GetDictionaryName(1));
}

TEST_F(SpellCommands, ContextHookOffersTheLookupOnlyWithACallerAndAShortWord)
{
    // Never shown; the test just needs a valid window handle.
    HWND caller = CreateWindowA("STATIC", "Aufrufer", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, caller);
    // Runs the hook on a fresh menu, so that entries of an earlier call cannot count. With null as
    // the misspelt word, no suggestions are asked for. GetMenuState gives -1 for an entry the menu
    // does not have.
    auto lookupOffered = [&](int column, int line) {
        HMENU menu = CreatePopupMenu();
        ViewContextMenuHook(m_view, (INT_PTR)&m_doc, menu, column, line, nullptr);
        bool offered = GetMenuState(menu, ID_LOOKUP_WORD, MF_BYCOMMAND) != (UINT)-1;
        DestroyMenu(menu);
        return offered;
    };
    EXPECT_FALSE(lookupOffered(1, 0)) << "no caller window";
    m_doc.SetCallerWindow(caller);
    EXPECT_TRUE(lookupOffered(1, 0));
    const std::string longWord(40, 'w');
    m_view->InsertLine(2, longWord.c_str(), (int)longWord.size());
    EXPECT_FALSE(lookupOffered(3, 2)) << "a word of more than 32 bytes";
    // Taken out of the document before the window is destroyed, so that the document does not keep
    // a handle that is no longer valid.
    m_doc.SetCallerWindow(nullptr);
    DestroyWindow(caller);

    // A misspelt word gets its suggestions in the same hook.
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(0, ViewContextMenuHook(m_view, (INT_PTR)&m_doc, menu, 0, 0, "matt"));
    EXPECT_NE((UINT)-1, GetMenuState(menu, ID_SPELL_SUGGESTION_FIRST, MF_BYCOMMAND));
    DestroyMenu(menu);
}
