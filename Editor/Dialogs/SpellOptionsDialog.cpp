/*
 * Lets the user switch spell checking on or off, pick its exemptions and word rules, and choose a
 * main and a personal dictionary from those registered under HKEY_LOCAL_MACHINE. A caller hands in
 * the flag word with SetFlags and the two names as the lists show them, runs DoModal and after OK
 * takes the flags back with GetFlags. On opening, the lists are filled before the names are looked
 * up in them; when no dictionary turns up, a note takes the place of the lists. Two free functions
 * translate between the stored and the shown form of a name.
 */
#include "Editor/Dialogs/SpellOptionsDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/Spell/SpellSettings.h"
#include "Editor/Spell/SpellWord.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "SysLib/RegKeys.h"

namespace {

const char kDictionaryKey[] = "SOFTWARE\\QW\\Dictionary";
const char kNone[] = "<keines>";
// Compared as well as shown: SpellOptions_StoredName recognises the default dictionary by this
// spelling, and SPELL_NO_DICTIONARY_NOTE quotes it, so the note has to follow a change here.
const char kDefaultShown[] = "Standart";
// Bounds the subkeys looked at, not the dictionaries listed: a subkey without IsDictionary uses up
// a turn too.
const int kMaxDictionaries = 256;

// The options the check boxes stand for, with the controls that checking
// on enables.
const int kDependent[] = {IDC_SPELL_DIGITS, IDC_SPELL_CAPITALS, IDC_SPELL_UMLAUTS, IDC_SPELL_COMPOUNDS,
                          IDC_SPELL_MAIN};

// Tries the wanted name first, then the default dictionary under both its names, and stops at the
// first hit. CB_SELECTSTRING matches by prefix and ignores case, and the -1 makes it search from
// the top. When nothing matches, the list stays without a selection.
void SelectName(HWND list, const CString &name)
{
    for (const char *candidate : {(const char *)name, "Default", kDefaultShown})
        if (::SendMessageA(list, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)candidate) != CB_ERR)
            return;
}

// The dialog's short form of SPELL_NO_DICTIONARY_NOTE, sized for the place
// of the two lists.
const char kNoDictionaryShort[] =
    "Es ist kein Wörterbuch eingerichtet: jedes Wort gilt als falsch. Ein Wörterbuch ist eine Textdatei mit "
    "einem Wort je Zeile; eingetragen wird es unter\n"
    "HKLM\\SOFTWARE\\QW\\Dictionary\\Default\n"
    "mit \"IsDictionary\" = 1 und \"Global\" = Pfad der Datei.";

} // namespace

const char SPELL_NOTE_CAPTION[] = "Rechtschreibprüfung";
const char SPELL_NO_DICTIONARY_NOTE[] =
    "Es ist kein Wörterbuch eingerichtet (oder seine Wortliste fehlt): ohne Wörterbuch gilt jedes Wort als "
    "falsch geschrieben.\n\n"
    "Ein Wörterbuch ist eine Textdatei mit einem Wort je Zeile, zum Beispiel eine deutsche Wortliste. "
    "Eingerichtet wird es in der Registrierung unter\n\n"
    "      HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Dictionary\\Default\n\n"
    "mit den Werten \"IsDictionary\" (DWORD 1), \"Global\" (Pfad der Wortliste) und, für eigene Wörter, "
    "\"Local\" (Pfad einer zweiten Textdatei). Danach steht es unter \"Ansicht > Rechstschreibprüfung\" "
    "als \"Standart\" zur Wahl.";

// `stored` must not be null. The asterisk turns into "<keines>" for the personal dictionary only;
// as a main name it passes through unchanged.
CString SpellOptions_ShownName(const char *stored, bool personal)
{
    if (personal && strcmp(stored, "*") == 0)
        return kNone;
    if (!*stored || strcmp(stored, "Default") == 0)
        return kDefaultShown;
    return stored;
}

// A round trip need not give back the same text: a stored "Default" shows as "Standart" but does
// not return as "Default". Names other than the special ones pass through both functions
// unchanged.
CString SpellOptions_StoredName(const CString &shown)
{
    if (shown == kNone)
        return "*";
    if (shown == kDefaultShown || shown == "Default")
        return "";
    return shown;
}

BEGIN_MESSAGE_MAP(CSpellOptionsDialog, CDialog)
    ON_BN_CLICKED(IDC_SPELL_ON, OnCheckingClicked)
END_MESSAGE_MAP()

CSpellOptionsDialog::CSpellOptionsDialog(CWnd *pParent) : CDialog(IDD_SPELL_OPTIONS, pParent) {}

INT_PTR CSpellOptionsDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
    T t("Rechtschreibprüfung", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 192, 186,
        "MS Sans Serif", 8);
    t.Add(T::Button, IDC_SPELL_ON, "Rechtschreibprüfung einschalten", check, 20, 10, 150, 10);
    t.Add(T::Button, 0xFFFF, "Optionen", BS_GROUPBOX, 10, 25, 170, 135);
    t.Add(T::Button, IDC_SPELL_DIGITS, "Wörte mit Zahlen ausschließen", check, 20, 40, 150, 10);
    t.Add(T::Button, IDC_SPELL_CAPITALS, "Groß geschriebene Worte ausschließen", check, 20, 50, 150, 10);
    t.Add(T::Button, IDC_SPELL_UMLAUTS, "Latex Umlaute ( \"A \"O ... )", check, 20, 60, 150, 10);
    t.Add(T::Button, IDC_SPELL_COMPOUNDS, "Auf zusammengesetzte Worte prüfen", check, 20, 70, 150, 10);
    t.Add(T::Button, IDC_SPELL_CONTEXT, "Rechtschreibprüfung über Kontextmenü", check, 20, 80, 150, 10);
    t.Add(T::Static, IDC_SPELL_MAIN_LABEL, "Verwendetes Wörterbuch :", 0, 20, 95, 150, 8);
    t.Add(T::ComboBox, IDC_SPELL_MAIN, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 20, 105, 150, 80);
    t.Add(T::Static, IDC_SPELL_PERSONAL_LABEL, "Persöhnliches Wörterbuch :", 0, 20, 125, 150, 8);
    t.Add(T::ComboBox, IDC_SPELL_PERSONAL, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 20, 135, 150,
          80);
    // Laid over the dictionary lists: it covers y 91 to 157 (91 + 66), and their first label
    // starts at 95. ShowNoDictionaryNote therefore shows either the note or the lists.
    t.Add(T::Static, IDC_SPELL_NO_DICTIONARY, kNoDictionaryShort, SS_LEFT, 20, 91, 155, 66);
    t.Add(T::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 165, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP, 130, 165, 50, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

void CSpellOptionsDialog::SetFlags(unsigned flags)
{
    checking = (flags & SPELL_ON) != 0;
    skipDigits = (flags & SPELL_SKIP_DIGITS) != 0;
    skipCapitals = (flags & SPELL_SKIP_CAPITALS) != 0;
    compounds = (flags & SPELL_COMPOUNDS) != 0;
    quoteUmlauts = (flags & SPELL_QUOTE_UMLAUTS) != 0;
    contextMenu = (flags & SPELL_CONTEXT_MENU) != 0;
}

// Builds the word from the six options alone. Other bits given to SetFlags are not kept, so a
// caller that needs them has to merge them back in.
unsigned CSpellOptionsDialog::GetFlags() const
{
    return (checking ? SPELL_ON : 0) | (skipDigits ? SPELL_SKIP_DIGITS : 0) | (skipCapitals ? SPELL_SKIP_CAPITALS : 0) |
           (compounds ? SPELL_COMPOUNDS : 0) | (quoteUmlauts ? SPELL_QUOTE_UMLAUTS : 0) |
           (contextMenu ? SPELL_CONTEXT_MENU : 0);
}

BOOL CSpellOptionsDialog::OnInitDialog()
{
    // The order matters: SelectName can only find names in filled lists, and the base call moves
    // the members into the check boxes, which EnableOptions then reads.
    const bool dictionaries = FillDictionaryLists();
    CDialog::OnInitDialog();
    SelectName(::GetDlgItem(m_hWnd, IDC_SPELL_MAIN), mainName);
    SelectName(::GetDlgItem(m_hWnd, IDC_SPELL_PERSONAL), personalName);
    EnableOptions();
    ShowNoDictionaryNote(!dictionaries);
    return TRUE;
}

// With nothing to choose, the dialog says why and how to set a dictionary
// up where the lists would be.
void CSpellOptionsDialog::ShowNoDictionaryNote(bool show)
{
    for (int id : {IDC_SPELL_MAIN_LABEL, IDC_SPELL_MAIN, IDC_SPELL_PERSONAL_LABEL, IDC_SPELL_PERSONAL})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_HIDE : SW_SHOW);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SPELL_NO_DICTIONARY), show ? SW_SHOW : SW_HIDE);
}

bool CSpellOptionsDialog::FillDictionaryLists()
{
    HWND mainList = ::GetDlgItem(m_hWnd, IDC_SPELL_MAIN);
    HWND personalList = ::GetDlgItem(m_hWnd, IDC_SPELL_PERSONAL);
    ::SendMessageA(personalList, CB_ADDSTRING, 0, (LPARAM)kNone);
    CRegKeys keys;
    // Opened for writing, so that a machine without dictionaries gets the key.
    if (!keys.Open(HKEY_LOCAL_MACHINE, kDictionaryKey, REGKEYS_MODE_CREATE))
        return false;
    char name[REGKEYS_NAME_MAX];
    for (int index = 0; index < kMaxDictionaries; ++index) {
        // The end of the subkeys or an error ends the loop, while a subkey that cannot be opened
        // is merely passed over.
        if (keys.EnumSubKeyName(name, sizeof(name), index) <= 0)
            break;
        if (!keys.OpenSubKey(name, true))
            continue;
        int isDictionary = 0;
        // A missing IsDictionary value keeps the subkey out of both lists, just as a zero does.
        bool listed = keys.QueryDword(&isDictionary, "IsDictionary") && isDictionary;
        // Only the presence of "Local" counts here, not what it holds. Both values must be read
        // before CloseKey, and the next turn needs `keys` back on the parent key to go on
        // enumerating.
        bool hasLocal = keys.QueryValueInfo("Local") >= 0;
        keys.CloseKey();
        if (!listed)
            continue;
        const char *shown = strcmp(name, "Default") == 0 ? kDefaultShown : name;
        ::SendMessageA(mainList, CB_ADDSTRING, 0, (LPARAM)shown);
        if (hasLocal)
            ::SendMessageA(personalList, CB_ADDSTRING, 0, (LPARAM)shown);
    }
    // The main list is the one to count, since the personal list holds "<keines>" even when no
    // dictionary exists.
    return ::SendMessageA(mainList, CB_GETCOUNT, 0, 0) > 0;
}

void CSpellOptionsDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SPELL_ON, checking);
    DDX_Check(pDX, IDC_SPELL_DIGITS, skipDigits);
    DDX_Check(pDX, IDC_SPELL_CAPITALS, skipCapitals);
    DDX_Check(pDX, IDC_SPELL_COMPOUNDS, compounds);
    DDX_Check(pDX, IDC_SPELL_UMLAUTS, quoteUmlauts);
    DDX_Check(pDX, IDC_SPELL_CONTEXT, contextMenu);
    // The names travel only from the lists to the members here. The other way is SelectName's
    // work, because it can fall back on the default dictionary when a name is not listed.
    if (pDX->m_bSaveAndValidate) {
        DDX_CBString(pDX, IDC_SPELL_MAIN, mainName);
        DDX_CBString(pDX, IDC_SPELL_PERSONAL, personalName);
    }
}

void CSpellOptionsDialog::OnCheckingClicked() { EnableOptions(); }

void CSpellOptionsDialog::EnableOptions()
{
    // Asks the control and not `checking`, which keeps its old value after a click until the next
    // data exchange.
    const BOOL on = ::IsDlgButtonChecked(m_hWnd, IDC_SPELL_ON) == BST_CHECKED;
    for (int id : kDependent)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), on);
}
