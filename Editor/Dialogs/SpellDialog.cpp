/*
 * Decides whether a word needs a question and, if so, offers similar words from the personal and
 * the main dictionary. CheckWord comes first: it stores the word the dialog works on and answers
 * from the lists of earlier decisions or the dictionaries where it can. The buttons feed those
 * lists, so a choice made in one run settles the same word in later calls until a call with clear
 * empties them. Texts exist twice, in 8 bits for the dictionaries and the list box and in UTF-16
 * for what was typed. The handlers that close the dialog do so through End, which also keeps its
 * rectangle.
 */
#include "Editor/Dialogs/SpellDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/Edit/AnsiCodePage.h"
#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/Spell/SpellSuggest.h"
#include "Editor/Spell/SpellWord.h"
#include "Editor/Spell/WordDistance.h"
#include "Editor/resource.h"

#include "Framework/Dc.h"
#include "Framework/DataExchange.h"
#include "TextLib/Utf.h"
#include "WinKit/Subclass.h"
#include "WinKit/WideField.h"

#include <string.h>

#include <string>

namespace {

// The dialog stops adding suggestions after this many.
const int kDialogSuggestions = 121;

// Where the dialog stood when it last ended; the next one opens there.
RECT s_rect;
bool s_rectValid = false;

// Created once and kept for the process. OnCtlColor runs at every repaint, so a new brush for each
// call would use up GDI objects.
HBRUSH WordBrush()
{
    static HBRUSH brush = CreateSolidBrush(RGB(255, 255, 128));
    return brush;
}

int IndexOf(const CStringChain &list, const char *text)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (strcmp(list.GetText(i), text) == 0)
            return i;
    return -1;
}

// The position that keeps the list sorted.
int SortedPlace(const CStringChain &list, const char *text)
{
    // Compares bytes, so capitals sort before small letters. In "Haus", "Maus" the place for
    // "Katze" is 1.
    int at = 0;
    while (at < list.GetCount() && strcmp(list.GetText(at), text) < 0)
        ++at;
    return at;
}

// The characters of an 8-bit text.
std::wstring Widened(const char *text)
{
    std::wstring wide;
    for (const char *p = text; p && *p; ++p)
        wide.push_back((wchar_t)AnsiCodePage_ToUnicode((unsigned char)*p));
    return wide;
}

// The 8-bit form the dialog's fields show.
std::string Narrowed(const std::wstring &text)
{
    // One character for each UTF-16 unit, so a surrogate pair becomes two. Characters outside the
    // code page are not kept; replacementText holds the exact text.
    std::string narrow;
    for (wchar_t unit : text)
        narrow.push_back(AnsiCodePage_Narrow(unit));
    return narrow;
}

bool Known(const char *word)
{
    return DictLookup(SpellSuggest_Personal(), word) || DictLookup(SpellSuggest_Main(), word);
}

} // namespace

BEGIN_MESSAGE_MAP(CSpellDialog, CDialog)
    ON_BN_CLICKED(IDC_SPELL_IGNORE, OnIgnore)
    ON_BN_CLICKED(IDC_SPELL_NEVER, OnNeverChange)
    ON_BN_CLICKED(IDC_SPELL_ALWAYS, OnAlwaysChange)
    ON_BN_CLICKED(IDC_SPELL_ADD, OnAdopt)
    ON_LBN_SELCHANGE(IDC_SPELL_SUGGESTIONS, OnSuggestionChanged)
    ON_LBN_DBLCLK(IDC_SPELL_SUGGESTIONS, OnSuggestionDoubleClick)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSpellDialog::CSpellDialog(CWnd *pParent) : CDialog(IDD_SPELL, pParent) {}

INT_PTR CSpellDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Rechschreibprüfung", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 225, 212,
        "MS Sans Serif", 8);
    // The labels are wide enough for their texts in the dialog font.
    t.Add(T::Static, 0xFFFF, "Falsches Wort :", 0, 10, 10, 70, 8);
    t.Add(T::Edit, IDC_SPELL_WORD, "", WS_BORDER | ES_AUTOHSCROLL, 10, 20, 145, 14);
    t.Add(T::Static, 0xFFFF, "Ändern in :", 0, 10, 40, 35, 8);
    t.Add(T::Edit, IDC_SPELL_REPLACEMENT, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 50, 145, 14);
    t.Add(T::Static, 0xFFFF, "Vorschläge :", 0, 10, 70, 50, 8);
    t.Add(T::ListBox, IDC_SPELL_SUGGESTIONS, "",
          WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10, 80, 145, 125);
    t.Add(T::Button, IDC_SPELL_IGNORE, "Ignoriren", WS_TABSTOP | BS_DEFPUSHBUTTON, 165, 20, 50, 14);
    t.Add(T::Button, IDC_SPELL_NEVER, "Nie ändern", WS_TABSTOP, 165, 40, 50, 14);
    t.Add(T::Button, IDOK, "Ändern", WS_TABSTOP, 165, 60, 50, 14);
    t.Add(T::Button, IDC_SPELL_ALWAYS, "Immer ändern", WS_TABSTOP, 165, 80, 50, 14);
    t.Add(T::Button, IDC_SPELL_ADD, "Übernehmen", WS_TABSTOP, 165, 100, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP, 165, 190, 50, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

// Returns SPELL_RESULT_LEAVE when nothing is to be done, SPELL_RESULT_ALWAYS with the replacement
// filled in when an earlier "Immer ändern" covers the word, and SPELL_RESULT_CHANGE when the word
// is unknown. The lists of decisions are asked before the dictionaries, so a replacement chosen
// for good also applies to a word the dictionaries know.
int CSpellDialog::CheckWord(const char *word, int flags, int clear)
{
    if (!word || !*word) {
        m_word = "";
        return SPELL_RESULT_LEAVE;
    }
    m_word = word;
    bool digit = false, capitalsOnly = true;
    for (const char *p = word; *p; ++p) {
        digit |= *p >= '0' && *p <= '9';
        // Only A to Z count: "USB" is all capitals, while "USB2" or a word with a capital umlaut
        // is not.
        capitalsOnly &= *p >= 'A' && *p <= 'Z';
    }
    if ((digit && (flags & SPELL_SKIP_DIGITS)) || (capitalsOnly && (flags & SPELL_SKIP_CAPITALS)))
        return SPELL_RESULT_LEAVE;
    if (clear) {
        // m_sources and m_replacements must be emptied together, as the entries of one hold
        // indexes into the other.
        m_ignore.RemoveAll();
        m_sources.RemoveAll();
        m_replacements.clear();
    }
    if (IndexOf(m_ignore, word) >= 0)
        return SPELL_RESULT_LEAVE;
    int source = IndexOf(m_sources, word);
    if (source >= 0) {
        // m_sources is kept sorted, so its positions shift with each insertion; the index stored
        // with the entry does not.
        const int index = m_sources.GetUserInt(source);
        replacementText = index >= 0 && index < (int)m_replacements.size() ? m_replacements[index] : std::wstring();
        replacement = chosenSuggestion = Narrowed(replacementText).c_str();
        return SPELL_RESULT_ALWAYS;
    }
    if (Known(word))
        return SPELL_RESULT_LEAVE;
    // "Der" passes when "der" is listed: 'D' is 68, plus 32 gives 100, 'd'. This holds for A to Z
    // only, so other first letters are not folded.
    if ((flags & SPELL_LOWER_FIRST) && word[0] >= 'A' && word[0] <= 'Z') {
        char lower[SPELL_WORD_MAX + 1];
        lstrcpynA(lower, word, sizeof(lower));
        lower[0] = (char)(lower[0] + 32);
        if (Known(lower))
            return SPELL_RESULT_LEAVE;
    }
    // The word itself is the starting replacement and stays in the field if FillSuggestions finds
    // nothing.
    replacement = chosenSuggestion = word;
    replacementText = Widened(word);
    return SPELL_RESULT_CHANGE;
}

int CSpellDialog::CheckWordW(const wchar_t *word, int flags, int clear)
{
    if (!word)
        return CheckWord(nullptr, flags, clear);
    int units = 0;
    // Reads no further than SPELL_WORD_MAX units, so a longer word is checked by its beginning.
    while (word[units] && units < SPELL_WORD_MAX)
        ++units;
    Utf16_ToLatin1N(m_wordCopy, word, sizeof(m_wordCopy), units);
    return CheckWord(m_wordCopy, flags, clear);
}

BOOL CSpellDialog::OnInitDialog()
{
    // Valid once a dialog has ended; until then DS_CENTER places it.
    if (s_rectValid)
        ::SetWindowPos(m_hWnd, nullptr, s_rect.left, s_rect.top, s_rect.right - s_rect.left,
                       s_rect.bottom - s_rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND word = ::GetDlgItem(m_hWnd, IDC_SPELL_WORD);
    Subclass_Init();
    Subclass_Install(word, Subclass_ReadOnlyEditProc);
    // The replacement goes into the text with every character typed.
    WideField_Make(m_hWnd, IDC_SPELL_REPLACEMENT);
    ::SendMessageA(m_hWnd, DM_SETDEFID, IDC_SPELL_IGNORE, 0);
    // Sorts both lists before their words are read letter by letter.
    Known("*");
    CDialog::OnInitDialog();
    FillSuggestions();
    return TRUE;
}

void CSpellDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SPELL_REPLACEMENT, replacement);
}

// Goes through the possible first letters and, for each, the run of words starting with it, first
// in the personal and then in the main dictionary. The runs are index ranges, which is why
// OnInitDialog has the lists sorted before this is called. Personal words come first and so get
// their places before the limit is reached.
void CSpellDialog::FillSuggestions()
{
    SpellSuggest_InitFold();
    HWND list = ::GetDlgItem(m_hWnd, IDC_SPELL_SUGGESTIONS);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    unsigned char letters[8];
    const int letterCount = SpellFirstLetters((unsigned char)m_word[0], letters);
    int added = 0, best = 256;
    CString closest = m_word;
    for (int l = 0; l < letterCount && added < kDialogSuggestions; ++l) {
        for (int personal = 1; personal >= 0 && added < kDialogSuggestions; --personal) {
            CDictionary *dictionary = personal ? SpellSuggest_Personal() : SpellSuggest_Main();
            const int first = DictGetFirstIndex(dictionary, letters[l]);
            const int count = DictGetFirstCount(dictionary, letters[l]);
            for (int i = first; i < first + count && added < kDialogSuggestions; ++i) {
                const char *candidate = DictGetWord(dictionary, i);
                if (!candidate)
                    break;
                const int distance = WordDistance(candidate, m_word);
                if (distance > SPELL_DISTANCE_LIMIT)
                    continue;
                if (!personal && ::SendMessageA(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)candidate) != LB_ERR)
                    continue;
                ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)candidate);
                ++added;
                // Strictly smaller, so among equally close words the one found first wins: of the
                // distances 30, 20 and 20 the second is kept.
                if (distance < best) {
                    best = distance;
                    closest = candidate;
                }
            }
        }
    }
    // The list box sorts its entries itself, so the closest word is selected by its text, not by
    // the order of adding. Selecting from code sends no LBN_SELCHANGE, so the members are set
    // here.
    if (added > 0) {
        ::SendMessageA(list, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(const char *)closest);
        replacement = chosenSuggestion = closest;
    }
    ::SetDlgItemTextA(m_hWnd, IDC_SPELL_WORD, m_word);
    ::SetDlgItemTextA(m_hWnd, IDC_SPELL_REPLACEMENT, replacement);
}

// The rectangle has to be read while the window still exists, hence before EndDialog.
void CSpellDialog::End(int result)
{
    ::GetWindowRect(m_hWnd, &s_rect);
    s_rectValid = true;
    EndDialog(result);
}

int CSpellDialog::ChangeResult()
{
    UpdateData(TRUE);
    replacementText = WideField_GetText(m_hWnd, IDC_SPELL_REPLACEMENT);
    // Compared in UTF-16: a typed character that would merely narrow to the original one still
    // counts as a change.
    return replacementText == Widened(m_word) ? SPELL_RESULT_LEAVE : SPELL_RESULT_CHANGE;
}

void CSpellDialog::OnIgnore()
{
    // The views stop marking the word; the pass asks again where it comes
    // next.
    SpellSettings_Ignore(m_word);
    End(SPELL_RESULT_LEAVE);
}

void CSpellDialog::OnNeverChange()
{
    // CheckWord finds the word in m_ignore from now on and returns SPELL_RESULT_LEAVE without
    // asking the dictionaries.
    m_ignore.Insert(m_word, SortedPlace(m_ignore, m_word));
    // The pass asks no more for the word, and the views stop marking it.
    SpellSettings_Ignore(m_word);
    End(SPELL_RESULT_LEAVE);
}

void CSpellDialog::OnOK() { End(ChangeResult()); }

void CSpellDialog::OnAlwaysChange()
{
    // Replacing a word by itself for good means never changing it. OnNeverChange has already ended
    // the dialog, so nothing may follow.
    if (ChangeResult() == SPELL_RESULT_LEAVE) {
        OnNeverChange();
        return;
    }
    // The size before push_back is the index of the new text: with two stored, it is 2.
    int index = (int)m_replacements.size();
    m_replacements.push_back(replacementText);
    m_sources.Insert(m_word, SortedPlace(m_sources, m_word), &index);
    End(SPELL_RESULT_CHANGE);
}

void CSpellDialog::OnAdopt()
{
    // With the field unchanged, the questioned word itself is added and the text stays as it is;
    // with an edited field, the new word is added and also replaces the old one. A word that
    // cannot be listed is still used as the replacement.
    const int result = ChangeResult();
    // The word lists hold 8-bit words: a word with a character the code
    // page lacks would go in as another word, its look-alike.
    const bool listable = AnsiCodePage_UnheldUtf16(replacementText.data(), (int)replacementText.size()).empty();
    if (listable && !DictLookup(SpellSuggest_Personal(), replacement))
        DictAddWord(SpellSuggest_Personal(), replacement, -1);
    End(result);
}

void CSpellDialog::OnCancel() { End(SPELL_RESULT_CANCEL); }

void CSpellDialog::OnSuggestionChanged()
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_SPELL_SUGGESTIONS);
    int selected = (int)::SendMessageA(list, LB_GETCURSEL, 0, 0);
    int length = selected >= 0 ? (int)::SendMessageA(list, LB_GETTEXTLEN, selected, 0) : LB_ERR;
    if (length == LB_ERR)
        return;
    // LB_GETTEXT also writes a terminator, which LB_GETTEXTLEN does not count; the extra character
    // makes room for it and resize removes it again.
    std::string text(length + 1, '\0');
    ::SendMessageA(list, LB_GETTEXT, selected, (LPARAM)&text[0]);
    text.resize(length);
    chosenSuggestion = replacement = text.c_str();
    ::SetDlgItemTextA(m_hWnd, IDC_SPELL_REPLACEMENT, replacement);
}

void CSpellDialog::OnSuggestionDoubleClick()
{
    // OnOK takes its text from the replacement field, so the selected suggestion has to be put
    // there first.
    OnSuggestionChanged();
    OnOK();
}

HBRUSH CSpellDialog::OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
{
    // Both colours are needed: SetBkColor paints behind the letters, the brush fills the rest of
    // the field. The test goes by control id, not by nCtlColor, because a read-only edit reports
    // itself as a static control.
    if (pWnd && ::GetDlgCtrlID(pWnd->m_hWnd) == IDC_SPELL_WORD) {
        pDC->SetBkColor(RGB(255, 255, 128));
        return WordBrush();
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
