// The spell commands of the document: the interactive pass over the text or
// the selection, the options, and the suggestions of the view's context
// menu.
#include "Editor/Doc/TextDoc.h"

#include "Editor/Dialogs/SpellDialog.h"
#include "Editor/Dialogs/SpellOptionsDialog.h"
#include "Editor/Edit/CaretFlags.h"
#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/Spell/SpellSuggest.h"
#include "Editor/Spell/SpellWord.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/Dialog.h"
#include "Framework/WinApp.h"
#include "TextLib/StringChain.h"

#include <string.h>

#include <string>

namespace {

const char SPELL_CHANGED_NOTE[] = "Der Text wurde geändert, während die Rechtschreibprüfung nach einem Wort fragte. "
                                  "Die Prüfung ist beendet, das Wort wurde nicht geändert.";

HWND NoteOwner()
{
    CWnd *main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

// One pass over a range of lines.  Lines are read and written in their
// UTF-8 form, so characters the 8-bit dialog cannot show survive a change of
// their line, and the replacement goes in as the user typed it.
class SpellPass {
public:
    SpellPass(CTextView &view, CSpellDialog &dialog, const CContentsDialogGuard &guard, int flags)
        : m_view(view), m_dialog(dialog), m_guard(guard), m_flags(flags)
    {
    }

    void Run()
    {
        const CPoint caret = m_view.GetCursorPos();
        const CPoint anchor = m_view.GetAnchor();
        const CPoint origin = m_view.GetScrollOrigin();
        const bool selection = m_view.GetSelectionMode() != 0;
        CPoint start(0, 0), end(0, m_view.GetLineCount() - 1);
        if (selection) {
            const bool caretFirst = caret.y < anchor.y || (caret.y == anchor.y && caret.x < anchor.x);
            start = caretFirst ? caret : anchor;
            end = caretFirst ? anchor : caret;
        }
        if (end.y < start.y)
            return;
        m_first = start.y;
        m_end = end.y + 1;
        for (int line = start.y; line <= end.y && !m_cancelled; ++line) {
            int length = 0;
            const char *text = m_view.GetLineText(line, &length);
            if (!text)
                continue;
            const int from = selection && line == start.y ? m_view.ColumnToOffset(line, start.x) : 0;
            const int to = selection && line == end.y ? m_view.ColumnToOffset(line, end.x) : length;
            CheckLine(line, std::string(text, length), from, to < length ? to : length);
        }
        // A text that replaced the checked one under the dialog has no part
        // in the pass: its undo steps, caret and scroll position stay as
        // they are.
        if (!m_guard.ContentsGone()) {
            if (m_snapshot)
                m_view.UndoSnapshotAfter(m_first, m_end);
            // Back to where the user was.
            m_view.MoveCursor(anchor.x, anchor.y, false);
            m_view.MoveCursor(caret.x, caret.y, selection);
            m_view.ScrollTo(origin.x, origin.y);
        }
        // Words taken into the personal list or left alone lose their marks
        // everywhere.
        CTextView::RecolorForSpelling();
    }

private:
    void CheckLine(int line, std::string text, int at, int end)
    {
        int sentence = 1;
        while (at < end && !m_cancelled) {
            at += SpellSkipNonWord(text.data() + at, end - at, m_flags | SPELL_UTF8, &sentence);
            if (at >= end)
                break;
            char misspelt[SPELL_WORD_MAX + 1];
            int taken = SpellCheckWord(CTextView::GetDictionary(1), CTextView::GetDictionary(0), text.data() + at,
                                       end - at, m_flags | SPELL_UTF8 | (sentence ? SPELL_LOWER_FIRST : 0), misspelt);
            if (taken < 1)
                taken = 1;
            sentence = 0;
            if (!misspelt[0]) {
                at += taken;
                continue;
            }
            int result = m_dialog.CheckWord(misspelt, m_flags, 0);
            if (result == SPELL_RESULT_CHANGE) {
                result = Ask(line, at, taken);
                if (result == SPELL_RESULT_LEAVE)
                    ShowIgnoredWords();
            }
            if (result == SPELL_RESULT_CANCEL) {
                m_cancelled = true;
                break;
            }
            if (result == SPELL_RESULT_LEAVE) {
                at += taken;
                continue;
            }
            // Replace the word and go on behind the replacement; the end of
            // the range moves with the text.  A replacement the text cannot
            // hold is refused as typing it would be: the word stays.
            std::string replacement;
            if (!m_view.AdmitTyped(m_dialog.replacementText, replacement)) {
                at += taken;
                continue;
            }
            text = text.substr(0, at) + replacement + text.substr(at + taken);
            // The undo step holds the lines as they were before the first
            // change: a pass that changes nothing leaves none.
            if (!m_snapshot) {
                m_view.UndoSnapshotBefore(m_first, m_end);
                m_snapshot = true;
            }
            m_view.SetLine(text.data(), line, (int)text.size(), TEXT_UTF8);
            end += (int)replacement.size() - taken;
            at += (int)replacement.size();
        }
    }

    // A word the user left as it is loses its marks at once, everywhere.
    void ShowIgnoredWords()
    {
        const size_t ignored = SpellSettings_Get().ignored.size();
        if (ignored != m_ignoredCount) {
            m_ignoredCount = ignored;
            CTextView::RecolorForSpelling();
        }
    }

    // Selects the word, brings it into view and runs the dialog.
    int Ask(int line, int at, int taken)
    {
        const int first = m_view.OffsetToColumn(line, at);
        const int last = m_view.OffsetToColumn(line, at + taken);
        m_view.MoveCursor(first, line, false);
        m_view.SelectTo(last, line);
        const CPoint origin = m_view.GetScrollOrigin();
        const CSize page = m_view.GetPageSize();
        if (line < origin.y || line >= origin.y + page.cy || first < origin.x || last > origin.x + page.cx)
            m_view.ScrollTo(first - (page.cx + first - last) / 2, line - page.cy / 2);
        // The word's place and the copy of its line are those of the text
        // before the dialog: a text that another program's requests or keys
        // changed meanwhile ends the pass, with nothing more replaced, and
        // the user is told so unless the dialog was cancelled anyway.
        const unsigned changes = m_view.GetTextChangeCount();
        const int result = (int)m_dialog.DoModal();
        if (m_view.GetTextChangeCount() == changes)
            return result;
        if (result != SPELL_RESULT_CANCEL)
            ::MessageBoxA(NoteOwner(), SPELL_CHANGED_NOTE, SPELL_NOTE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return SPELL_RESULT_CANCEL;
    }

    CTextView &m_view;
    CSpellDialog &m_dialog;
    const CContentsDialogGuard &m_guard; // ends the dialog when the text is replaced under it
    int m_flags;
    bool m_cancelled = false;
    int m_first = 0, m_end = 0; // the lines of the pass
    bool m_snapshot = false;    // the lines before the first change are kept for undo
    size_t m_ignoredCount = SpellSettings_Get().ignored.size();
};

// Says which of the lists in use could not be loaded because the registry
// names them by a path too long for a file name; whether the main list was
// one of them.
bool TellTooLongListPaths()
{
    bool mainRefused = false;
    for (int personal = 0; personal < 2; ++personal) {
        const char *name = CTextView::GetDictionaryName(personal);
        std::string path;
        if (CTextView::GetDictionary(personal) || (personal && strcmp(name, "*") == 0) ||
            !DictListPathTooLong(name, personal, &path))
            continue;
        mainRefused = mainRefused || !personal;
        CString note;
        note.Format("Der Pfad der %s Wortliste ist zu lang (%d Zeichen, höchstens %d) !\n\n%s\n\n"
                    "Die Wortliste wird nicht verwendet.",
                    personal ? "persönlichen" : "verwendeten", (int)path.size(), DICT_PATH_MAX - 1, path.c_str());
        ::MessageBoxA(NoteOwner(), note, SPELL_NOTE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    }
    return mainRefused;
}

bool IsLetterByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xDD) || (c >= 0xDF && c <= 0xFD);
}

} // namespace

int __cdecl ViewContextMenuHook(CTextView *view, INT_PTR document, HMENU menu, int column, int line,
                                const char *word)
{
    if (word && word[0] != '?' && IsLetterByte((unsigned char)word[0])) {
        SpellSuggest_SetDictionaries(view->GetDictionary(0), view->GetDictionary(1));
        SpellContextSuggestions(menu, word, ID_SPELL_SUGGESTION_FIRST, SPELL_UTF8);
    }
    if (document)
        reinterpret_cast<CTextDoc *>(document)->OfferLookup(*view, menu, column, line);
    return 0;
}

void CTextDoc::AttachViewHooks(CTextView &view)
{
    view.SetHook(VIEWHOOK_CONTEXTMENU, reinterpret_cast<ViewHookProc>(ViewContextMenuHook), (INT_PTR)this);
    view.SetTextAdmission(this);
}

void CTextDoc::OnSpellCheck()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    // Without a main word list every word would stop the pass: the user is
    // told why and how to set one up instead.
    if (TellTooLongListPaths())
        return;
    if (!CTextView::GetDictionary(0)) {
        ::MessageBoxA(NoteOwner(), SPELL_NO_DICTIONARY_NOTE, SPELL_NOTE_CAPTION, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CSpellDialog dialog(view);
    const int flags = (int)(CTextView::GetSpellFlags() & 0xFF & ~SPELL_UTF8);
    SpellSuggest_SetDictionaries(CTextView::GetDictionary(0), CTextView::GetDictionary(1));
    dialog.ResetCheck();
    const CContentsDialogGuard guard(this, &dialog);
    SpellPass(*view, dialog, guard, flags).Run();
}

void CTextDoc::OnSpellOptions()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    CSpellOptionsDialog dialog(view);
    dialog.SetFlags(CTextView::GetSpellFlags());
    dialog.mainName = SpellOptions_ShownName(CTextView::GetDictionaryName(0), false);
    dialog.personalName = SpellOptions_ShownName(CTextView::GetDictionaryName(1), true);
    if (dialog.DoModal() != IDOK)
        return;
    const CString mainName = SpellOptions_StoredName(dialog.mainName);
    const CString personalName = SpellOptions_StoredName(dialog.personalName);
    view->LoadDictionary(mainName, dialog.GetFlags(), SPELL_OPTION_BITS, 0);
    view->LoadDictionary(personalName, 0, 0, 1);
    TellTooLongListPaths();
}

void CTextDoc::OnSpellSuggestion(UINT id)
{
    CTextView *view = GetTextView();
    const char *text = SpellSuggestionList().GetText((int)(id - ID_SPELL_SUGGESTION_FIRST));
    // Without the word the menu was opened on (the text was replaced under
    // the menu) the suggestion has no place to go.
    if (!view || !text || !view->SelectContextWord())
        return;
    view->InsertAtCaret(text, 0);
}
