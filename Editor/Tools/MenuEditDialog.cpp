/*
 * Edits the tool menus stored under one format key: a combo box picks a menu, a list box shows its
 * steps and the fields show one step at a time. A chosen menu is read from the store into the
 * array `steps`, and ShowStep is the one way from the fields back into that array. ShowStep(-1)
 * means "store the fields, show nothing" and runs before steps are moved or written. Menus are
 * written on a change of menu, on creation and on OK, and edited steps must pass StepsInCodePage
 * first. Cancelling does not undo what was written before.
 */
#include "Editor/Tools/MenuEditDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/resource.h"

#include "Controls/PathDialog/PathDlg.h"
#include "Framework/AnsiName.h"
#include "Framework/DataExchange.h"
#include "Framework/FileDialog.h"
#include "Framework/Menu.h"
#include "Framework/WinApp.h"
#include "TextLib/Utf.h"
#include "WinKit/TextInputDialog.h"
#include "WinKit/WideField.h"

#include <string>

namespace {

// The controls that only make sense with a step shown.
const int kStepControls[] = {IDC_MENU_PROGRAM_BROWSE, IDC_MENU_DIR_BROWSE, IDC_MENU_PARAM_CODES, IDC_MENU_STREAM_CODES,
                             IDC_MENU_DELETE_STEP,   IDC_MENU_STEP_UP,     IDC_MENU_STEP_DOWN,
                             IDC_MENU_SHELL,         IDC_MENU_NOWAIT,      IDC_MENU_SAVE,
                             IDC_MENU_NOSAVE,        IDC_MENU_RELOAD,      IDC_MENU_PROGRAM,
                             IDC_MENU_PARAM,         IDC_MENU_DIR,         IDC_MENU_STREAM,
                             IDC_MENU_STEPS,         IDC_MENU_SHOW_HIDDEN, IDC_MENU_SHOW_NORMAL,
                             IDC_MENU_SHOW_MAXIMIZED, IDC_MENU_SHOW_MINIMIZED, IDC_MENU_SHOW_NOACTIVATE};

// OnInitDialog limits typing in these fields to TOOL_TEXT_MAX UTF-16 units. The limit does not
// hold for text that code puts into them.
const int kTextFields[] = {IDC_MENU_PROGRAM, IDC_MENU_PARAM, IDC_MENU_DIR, IDC_MENU_STREAM};
// The controls that show the texts of menus and steps: they keep every
// character, also those the code page lacks.
const int kWideControls[] = {IDC_MENU_PROGRAM, IDC_MENU_PARAM, IDC_MENU_DIR, IDC_MENU_STREAM, IDC_MENU_COMBO,
                             IDC_MENU_STEPS};

// The placeholder menu: its items and the codes they insert.
struct CodeItem {
    const char *text;
    const char *code;
};
// An entry's position is its command id minus ID_MENU_CODE_FIRST, both in ShowCodeMenu and in
// OnInsertCode. A further entry needs an id no higher than ID_MENU_CODE_LAST, or the message map
// does not route it.
const CodeItem kCodes[] = {
    {"Dateiname mit Pfad", "%p"},          {"Dateiname ohne Pfad", "%f"},
    {"Nur Dateipfad mit '\\'", "%d"},      {"Nur Dateipfad onhe '\\'", "%D"},
    {"Dateiname ohne Suffix", "%b"},       {"Suffix des Dateinamens", "%e"},
    {"Enviroment Variabel", "%()"},
};
const int kCodeCount = sizeof kCodes / sizeof kCodes[0];

// Stays in the list box as long as the step has neither a program nor the SHELL flag, since
// ShowStep leaves the line alone then.
const wchar_t kNewStepLine[] = L"<neuer Eintrag>";
const int kProgramFileBuffer = 8192;

// A UTF-8 name as the combo box shows it: in UTF-16, without its '&'.
std::wstring ShownName(const char *name)
{
    std::wstring text;
    // Every '&' is dropped, a doubled one too, but for display only: menuNames and the stored
    // record keep the name as typed.
    for (wchar_t c : Utf8_ToUtf16String(name))
        if (c != L'&')
            text += c;
    return text;
}

// Exchanges a UTF-8 member with a wide field.
void ExchangeUtf8(CDataExchange *pDX, HWND dialog, int id, CString &value)
{
    // The CString members hold UTF-8 bytes, not code-page text. They must not go through DDX_Text,
    // which would read them as code-page text and lose or garble characters.
    if (pDX->m_bSaveAndValidate)
        value = WideField_GetUtf8(dialog, id).c_str();
    else
        WideField_SetUtf8(dialog, id, static_cast<const char *>(value));
}

} // namespace

BEGIN_MESSAGE_MAP(CMenuEditDialog, CDialog)
    ON_BN_CLICKED(IDC_MENU_NEW, OnNewMenu)
    ON_BN_CLICKED(IDC_MENU_DELETE, OnDeleteMenu)
    ON_BN_CLICKED(IDC_MENU_NEW_STEP, OnNewStep)
    ON_BN_CLICKED(IDC_MENU_DELETE_STEP, OnDeleteStep)
    ON_BN_CLICKED(IDC_MENU_STEP_UP, OnStepUp)
    ON_BN_CLICKED(IDC_MENU_STEP_DOWN, OnStepDown)
    ON_BN_CLICKED(IDC_MENU_PROGRAM_BROWSE, OnBrowseProgram)
    ON_BN_CLICKED(IDC_MENU_DIR_BROWSE, OnBrowseDir)
    ON_BN_CLICKED(IDC_MENU_PARAM_CODES, OnParamCodes)
    ON_BN_CLICKED(IDC_MENU_STREAM_CODES, OnStreamCodes)
    ON_BN_CLICKED(IDC_MENU_NOWAIT, OnNoWait)
    ON_BN_CLICKED(IDC_MENU_RELOAD, OnReload)
    ON_LBN_SELCHANGE(IDC_MENU_STEPS, OnStepSelected)
    ON_CBN_SELCHANGE(IDC_MENU_COMBO, OnMenuSelected)
    ON_COMMAND_RANGE(ID_MENU_CODE_FIRST, ID_MENU_CODE_LAST, OnInsertCode)
END_MESSAGE_MAP()

CMenuEditDialog::CMenuEditDialog(CWnd *pParent)
    : CDialog(IDD_MENU_EDIT, pParent), save(0), shell(0), noWait(0), noSave(0), reload(0), menuIndex(-1),
      stepIndex(-1), show(0), stepCount(0), currentStep(-1), currentMenu(-1), m_codeField(IDC_MENU_PARAM)
{
}

CMenuEditDialog::~CMenuEditDialog() {}

// Builds the dialog template in memory on each call and passes it to InitModalIndirect. `t` stays
// in scope until the modal loop has ended, so the template is still there when the window is
// created.
INT_PTR CMenuEditDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    const DWORD label = SS_LEFT;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD push = WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
    T t("Menüberabeitung", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 330, 246, "MS Sans Serif",
        8);
    t.Add(T::Static, 0xFFFF, "Menüpunkt: ", label, 7, 9, 40, 8);
    // Without CBS_SORT the combo box keeps the order of insertion, so a combo index is also the
    // index in menuNames and in the store.
    t.Add(T::ComboBox, IDC_MENU_COMBO, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 7, 148, 120);
    t.Add(T::Button, IDC_MENU_NEW, "Neues Menü", push, 204, 6, 56, 14);
    t.Add(T::Button, IDC_MENU_DELETE, "Menü Löschen", push, 266, 6, 56, 14);
    t.Add(T::Static, 0xFFFF, "Anweisungsliste für das Menü :", label, 7, 27, 120, 8);
    // Without LBS_SORT a line's index is the index in `steps`. LBS_NOTIFY is needed for the
    // LBN_SELCHANGE that OnStepSelected handles.
    t.Add(T::ListBox, IDC_MENU_STEPS, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 37, 120, 116);
    t.Add(T::Button, IDC_MENU_NEW_STEP, "Neuer Eintrag", push, 7, 156, 58, 14);
    t.Add(T::Button, IDC_MENU_DELETE_STEP, "Löschen", push, 69, 156, 58, 14);
    t.Add(T::Button, IDC_MENU_STEP_UP, "Aufwärts", push, 7, 173, 58, 14);
    t.Add(T::Button, IDC_MENU_STEP_DOWN, "Abwärts", push, 69, 173, 58, 14);
    t.Add(T::Static, 0xFFFF, "Progammname oder \"SHELL\" :", label, 135, 27, 165, 8);
    t.Add(T::Edit, IDC_MENU_PROGRAM, "", edit, 135, 37, 167, 12);
    t.Add(T::Button, IDC_MENU_PROGRAM_BROWSE, "+", push, 306, 36, 16, 14);
    t.Add(T::Static, 0xFFFF, "Parameter ( %- zum einfügen ohne \" ) :", label, 135, 53, 165, 8);
    t.Add(T::Edit, IDC_MENU_PARAM, "", edit, 135, 63, 167, 12);
    t.Add(T::Button, IDC_MENU_PARAM_CODES, "+", push, 306, 62, 16, 14);
    t.Add(T::Static, 0xFFFF, "Verzeichnis (%D fürs Dateiverzeichnis) :", label, 135, 79, 165, 8);
    t.Add(T::Edit, IDC_MENU_DIR, "", edit, 135, 89, 167, 12);
    t.Add(T::Button, IDC_MENU_DIR_BROWSE, "+", push, 306, 88, 16, 14);
    t.Add(T::Static, 0xFFFF, "Out-Stream (wird in stdin ausgegeben) :", label, 135, 105, 165, 8);
    t.Add(T::Edit, IDC_MENU_STREAM, "", edit, 135, 115, 167, 12);
    t.Add(T::Button, IDC_MENU_STREAM_CODES, "+", push, 306, 114, 16, 14);
    t.Add(T::Button, 0xFFFF, "Optionen", BS_GROUPBOX, 135, 133, 90, 84);
    t.Add(T::Button, IDC_MENU_SHELL, "SHELL", check, 141, 145, 80, 10);
    t.Add(T::Button, IDC_MENU_NOWAIT, "Nicht warten", check, 141, 159, 80, 10);
    t.Add(T::Button, IDC_MENU_SAVE, "Speichern", check, 141, 173, 80, 10);
    t.Add(T::Button, IDC_MENU_NOSAVE, "Nicht speichern", check, 141, 187, 80, 10);
    t.Add(T::Button, IDC_MENU_RELOAD, "Datei neu laden", check, 141, 201, 80, 10);
    t.Add(T::Button, 0xFFFF, "Ansicht", BS_GROUPBOX, 232, 133, 90, 84);
    // The radio group runs in this order up to the next control with WS_GROUP.
    t.Add(T::Button, IDC_MENU_SHOW_HIDDEN, "Versteckt", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 238, 145, 80, 10);
    t.Add(T::Button, IDC_MENU_SHOW_NORMAL, "Normal", BS_AUTORADIOBUTTON, 238, 159, 80, 10);
    t.Add(T::Button, IDC_MENU_SHOW_MAXIMIZED, "Vergrößert", BS_AUTORADIOBUTTON, 238, 173, 80, 10);
    t.Add(T::Button, IDC_MENU_SHOW_MINIMIZED, "Verkleinert", BS_AUTORADIOBUTTON, 238, 187, 80, 10);
    t.Add(T::Button, IDC_MENU_SHOW_NOACTIVATE, "Nicht aktiv", BS_AUTORADIOBUTTON, 238, 201, 80, 10);
    t.Add(T::Button, IDOK, "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 204, 225, 56, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", push, 266, 225, 56, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

void CMenuEditDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_MENU_SAVE, save);
    DDX_Check(pDX, IDC_MENU_SHELL, shell);
    DDX_Check(pDX, IDC_MENU_NOWAIT, noWait);
    DDX_Check(pDX, IDC_MENU_NOSAVE, noSave);
    DDX_Check(pDX, IDC_MENU_RELOAD, reload);
    ExchangeUtf8(pDX, m_hWnd, IDC_MENU_PROGRAM, program);
    ExchangeUtf8(pDX, m_hWnd, IDC_MENU_PARAM, param);
    ExchangeUtf8(pDX, m_hWnd, IDC_MENU_DIR, dir);
    ExchangeUtf8(pDX, m_hWnd, IDC_MENU_STREAM, stream);
    // Every UpdateData(TRUE) overwrites menuIndex and stepIndex with the current selections. The
    // menu and step really loaded are therefore kept apart, in currentMenu and currentStep.
    DDX_CBIndex(pDX, IDC_MENU_COMBO, menuIndex);
    DDX_LBIndex(pDX, IDC_MENU_STEPS, stepIndex);
    // `show` is the position in the radio group: 0 for the hidden button, 1 for normal, up to 4
    // for not activated. It is saved with the step, so another order of the buttons in the
    // template would change the meaning of saved steps.
    DDX_Radio(pDX, IDC_MENU_SHOW_HIDDEN, show);
}

BOOL CMenuEditDialog::OnInitDialog()
{
    // The store is opened with this copy throughout, so `format` has to be set before DoModal.
    formatKey = format;
    // Comes before LoadMenuList, which already puts UTF-16 text into these controls.
    for (int control : kWideControls)
        WideField_Make(m_hWnd, control);
    for (int field : kTextFields)
        SendDlgItemMessageW(m_hWnd, field, EM_LIMITTEXT, TOOL_TEXT_MAX, 0);
    // The lists are filled before the base call, which as in MFC copies the members into the
    // controls: an index can select only a line that exists.
    LoadMenuList();
    CDialog::OnInitDialog();
    // Without any menu LoadMenuList never reaches ShowStep, and the step controls would stay
    // enabled.
    EnableStepControls();
    return TRUE;
}

void CMenuEditDialog::LoadMenuList()
{
    // Forces the next LoadSteps to read again, even for the same index; after a deletion another
    // menu may stand at that index.
    currentMenu = -1;
    menuNames.RemoveAll();
    SendDlgItemMessageA(m_hWnd, IDC_MENU_COMBO, CB_RESETCONTENT, 0, 0);
    for (const std::string &name : CToolMenuStore(std::string(formatKey)).ReadNames()) {
        menuNames.Insert(name.c_str());
        SendDlgItemMessageW(m_hWnd, IDC_MENU_COMBO, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(ShownName(name.c_str()).c_str()));
    }
    if (menuNames.GetCount() > 0) {
        LoadSteps(0);
        ShowStep(0);
    }
}

void CMenuEditDialog::LoadSteps(int menu)
{
    // Reading the loaded menu again would replace edits that are not yet written by the stored
    // steps.
    if (menu == currentMenu)
        return;
    SendDlgItemMessageA(m_hWnd, IDC_MENU_STEPS, LB_RESETCONTENT, 0, 0);
    stepCount = 0;
    currentMenu = menuIndex = menu;
    for (ToolStep &step : steps)
        step = ToolStep();
    SendDlgItemMessageA(m_hWnd, IDC_MENU_COMBO, CB_SETCURSEL, menu, 0);
    ToolMenuRecord record;
    CToolMenuStore(std::string(formatKey)).ReadMenu(menu, record);
    for (const ToolStep &step : record.steps) {
        steps[stepCount] = step;
        const std::wstring line = Utf8_ToUtf16String(step.shell ? TOOL_SHELL : step.execute);
        SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        ++stepCount;
    }
    // The fields still show a step of the previous menu. With -1 the next ShowStep does not store
    // them into the new menu's records, so a caller that wants to keep them must store them before
    // this call.
    currentStep = -1;
}

// Moves the dialog from one step to another: the fields go into the record of currentStep, then
// the record of `step` goes into the fields. -1 stands for no step on either side. Asking for the
// step already shown does nothing, not even storing the fields.
void CMenuEditDialog::ShowStep(int step)
{
    if (step == currentStep)
        return;
    if (currentStep >= 0) {
        UpdateData(TRUE);
        ToolStep &record = steps[currentStep];
        record.execute = program;
        record.param = param;
        record.dir = dir;
        record.stream = stream;
        record.shell = shell;
        record.noWait = noWait;
        record.save = save;
        record.noSave = noSave;
        record.reload = reload;
        record.show = show;
        // A SHELL step is listed as TOOL_SHELL whatever its program field holds. With neither a
        // program nor the flag the old line stays.
        if (!program.IsEmpty() || shell)
            SetStepLine(currentStep, Utf8_ToUtf16String(shell ? TOOL_SHELL : static_cast<const char *>(program)));
    }
    currentStep = step;
    // For -1 a default step empties the fields, so no text of the last step remains visible.
    const ToolStep shown = step >= 0 ? steps[step] : ToolStep();
    program = shown.execute.c_str();
    param = shown.param.c_str();
    dir = shown.dir.c_str();
    stream = shown.stream.c_str();
    shell = shown.shell;
    noWait = shown.noWait;
    save = shown.save;
    noSave = shown.noSave;
    reload = shown.reload;
    show = shown.show;
    // Both indices are set before UpdateData(FALSE), which selects the lines they name. This also
    // restores the list selection that SetStepLine lost by deleting the line, and puts the combo
    // box back to the loaded menu.
    stepIndex = step;
    menuIndex = currentMenu;
    UpdateData(FALSE);
    EnableStepControls();
}

void CMenuEditDialog::EnableStepControls()
{
    // Both conditions count: a menu can be loaded without steps, and no step is shown after
    // ShowStep(-1).
    const BOOL enable = stepCount > 0 && currentStep >= 0;
    for (int id : kStepControls)
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(control, enable);
}

void CMenuEditDialog::SetStepLine(int step, const std::wstring &text)
{
    // A list box has no message to change a line's text, so the line is deleted and inserted again
    // at the same index. The other lines keep their indices, but a selection on this line is lost.
    SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_DELETESTRING, step, 0);
    SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_INSERTSTRING, step, reinterpret_cast<LPARAM>(text.c_str()));
}

// Writes the array `steps` under the index `menu`, so that menu must be the one loaded. An index
// outside menuNames, such as -1 with no menu loaded, is ignored. A failed write is only reported;
// the callers carry on.
void CMenuEditDialog::WriteMenu(int menu)
{
    if (menu < 0 || menu >= menuNames.GetCount())
        return;
    // Brings the last edits into the array before it is copied; afterwards no step is shown.
    ShowStep(-1);
    ToolMenuRecord record;
    record.name = menuNames.GetText(menu);
    record.steps.assign(steps, steps + stepCount);
    CToolMenuStore store{std::string(formatKey)};
    if (!store.WriteMenu(menu, record))
        Report("Das Menü konnte nicht gespeichert werden !\n(Dafür sind Schreibrechte auf HKEY_LOCAL_MACHINE nötig.)",
               MB_OK | MB_ICONSTOP);
}

void CMenuEditDialog::Report(const char *text, UINT type)
{
    AfxMessageBox(text, type);
}

// Checks the steps of the loaded menu before a write. On success the step shown before is shown
// again; on failure the first rejected step is shown, so that it can be changed, and the caller
// must not write.
bool CMenuEditDialog::StepsInCodePage()
{
    const int shown = currentStep;
    ShowStep(-1); // the fields go into the records first
    for (int i = 0; i < stepCount; ++i) {
        if (!ToolStep_InCodePage(steps[i], nullptr, nullptr, nullptr)) {
            ShowStep(i);
            Report(CString(TOOL_CODE_PAGE_RULE) +
                       "\nDas Menü wurde nicht gespeichert: bitte den gezeigten Eintrag ändern.",
                   MB_OK | MB_ICONSTOP);
            return false;
        }
    }
    ShowStep(shown);
    return true;
}

void CMenuEditDialog::OnMenuSelected()
{
    UpdateData(TRUE);
    if (menuIndex == currentMenu || menuIndex < 0)
        return;
    // Kept in a local because ShowStep, called by StepsInCodePage, sets menuIndex and the combo
    // box back to the loaded menu.
    const int chosen = menuIndex;
    if (!StepsInCodePage()) {
        // The menu with the step to change stays chosen.
        menuIndex = currentMenu;
        SendDlgItemMessageW(m_hWnd, IDC_MENU_COMBO, CB_SETCURSEL, currentMenu, 0);
        return;
    }
    // The old menu is written first, since LoadSteps clears the array that both menus use.
    WriteMenu(currentMenu);
    LoadSteps(chosen);
    ShowStep(0);
}

void CMenuEditDialog::OnStepSelected()
{
    UpdateData(TRUE);
    ShowStep(stepIndex);
}

void CMenuEditDialog::OnNewMenu()
{
    if (menuNames.GetCount() >= TOOL_MENU_MAX) {
        Report("Es gibt zu viele Menüs.", MB_OK);
        return;
    }
    // Checked before the name is asked for, because the loaded menu is written further down.
    if (!StepsInCodePage())
        return;
    // The name keeps every character typed.
    CTextInputDialog input(this, FALSE);
    input.m_wide = 1;
    input.SetCaption("Neuer Menüeintrag");
    input.SetPrompt("Menüname (&& für Hotkey) :");
    if (input.DoModal() != IDOK)
        return;
    const std::string name = input.m_textUtf8;
    if (name.empty()) {
        Report("Es wurde kein Menüname angegeben !", MB_OK);
        return;
    }
    WriteMenu(currentMenu);
    menuNames.Insert(name.c_str());
    SendDlgItemMessageW(m_hWnd, IDC_MENU_COMBO, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(ShownName(name.c_str()).c_str()));
    ShowStep(-1);
    const int created = menuNames.GetCount() - 1;
    // Clears the previous menu's steps out of the array, so that the write below does not save
    // them under the new name.
    LoadSteps(created);
    // The new menu exists from now on, also when the dialog is cancelled.
    WriteMenu(created);
    ShowStep(stepCount > 0 ? 0 : -1);
}

void CMenuEditDialog::OnDeleteMenu()
{
    const int count = menuNames.GetCount();
    if (currentMenu < 0 || currentMenu >= count)
        return;
    if (AfxMessageBox("Das Menü wiklich löschen ?", MB_YESNO) != IDYES)
        return;
    // Empties the fields and leaves no step current, so the reload below cannot store old fields
    // into another menu.
    ShowStep(-1);
    const int deleted = currentMenu;
    CToolMenuStore store{std::string(formatKey)};
    if (!store.DeleteMenu(deleted, count))
        Report("Das Menü konnte nicht gelöscht werden !\n(Dafür sind Schreibrechte auf HKEY_LOCAL_MACHINE nötig.)",
               MB_OK | MB_ICONSTOP);
    // Shown as the registry holds the menus now.
    LoadMenuList();
    const int last = menuNames.GetCount() - 1;
    if (last >= 0) {
        // LoadMenuList has already loaded menu 0. If it is the only one left, LoadSteps returns at
        // once and menu 0 stays loaded.
        LoadSteps(last);
        ShowStep(stepCount > 0 ? 0 : -1);
    } else {
        currentMenu = menuIndex = -1;
        stepCount = 0;
        // LoadMenuList empties only the combo box when no menu is left; the lines of the deleted
        // menu have to go here.
        SendDlgItemMessageA(m_hWnd, IDC_MENU_STEPS, LB_RESETCONTENT, 0, 0);
        ShowStep(-1);
    }
}

void CMenuEditDialog::OnNewStep()
{
    if (currentMenu < 0) {
        Report("Zuerst ein Menü erstellen.", MB_OK);
        return;
    }
    // stepCount is the next free index, so this check also keeps the write to `steps` below within
    // the limit.
    if (stepCount >= TOOL_STEP_MAX) {
        Report("Es gibt zuvile Einträge.", MB_OK);
        return;
    }
    steps[stepCount] = ToolStep();
    SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(kNewStepLine));
    ++stepCount;
    ShowStep(stepCount - 1);
}

void CMenuEditDialog::OnDeleteStep()
{
    const int deleted = currentStep;
    if (deleted < 0)
        return;
    // Must come before the shift. Otherwise currentStep would still name this index, and the next
    // ShowStep would store the deleted step's fields over the step that moved into its place.
    ShowStep(-1);
    for (int i = deleted; i + 1 < stepCount; ++i)
        steps[i] = steps[i + 1];
    steps[stepCount - 1] = ToolStep();
    SendDlgItemMessageA(m_hWnd, IDC_MENU_STEPS, LB_DELETESTRING, deleted, 0);
    --stepCount;
    // The step that moved up is shown, else the new last one. Of 4 steps, deleting index 1 shows 1
    // again and deleting index 3 shows 2; deleting the only step gives -1.
    ShowStep(deleted < stepCount ? deleted : stepCount - 1);
}

void CMenuEditDialog::SwapSteps(int a, int b)
{
    // The fields have to be in their record before it moves, or the edits would later land in the
    // other step.
    ShowStep(-1);
    std::swap(steps[a], steps[b]);
    wchar_t lineA[TOOL_TEXT_MAX + 1] = L"", lineB[TOOL_TEXT_MAX + 1] = L"";
    // LB_GETTEXT takes no buffer size, and a program text set by code may be longer than the
    // typing limit; the length check guards the buffer.
    if (SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_GETTEXTLEN, a, 0) <= TOOL_TEXT_MAX)
        SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_GETTEXT, a, reinterpret_cast<LPARAM>(lineA));
    if (SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_GETTEXTLEN, b, 0) <= TOOL_TEXT_MAX)
        SendDlgItemMessageW(m_hWnd, IDC_MENU_STEPS, LB_GETTEXT, b, reinterpret_cast<LPARAM>(lineB));
    // Both texts were read before the first line is replaced. Swapping the lines themselves also
    // carries along the line of a new step that has no program yet.
    SetStepLine(a, lineB);
    SetStepLine(b, lineA);
    // The selection follows the moved step: moving step 2 up calls this with a = 2 and b = 1, and
    // step 1 is shown.
    ShowStep(b);
}

void CMenuEditDialog::OnStepUp()
{
    if (currentStep > 0)
        SwapSteps(currentStep, currentStep - 1);
}

void CMenuEditDialog::OnStepDown()
{
    if (currentStep >= 0 && currentStep + 1 < stepCount)
        SwapSteps(currentStep, currentStep + 1);
}

void CMenuEditDialog::OnBrowseProgram()
{
    UpdateData(TRUE);
    // The file dialog takes names in the code page: a program text with
    // other characters is not offered as the start.
    std::string start;
    if (!AfxAnsiFromUtf8(static_cast<const char *>(program), start))
        start.clear();
    // One program: a choice of several files would give their folder.
    CFileDialog dialog(TRUE, "*.exe", start.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Programme|*.exe;*.com;*.bat|Alle Dateien (*.*)|*.*|", this);
    // The dialog uses this buffer both for the starting name and for the result, so it has to live
    // until the path has been read.
    char name[kProgramFileBuffer];
    lstrcpynA(name, start.c_str(), sizeof name);
    dialog.m_ofn.lpstrFile = name;
    dialog.m_ofn.nMaxFile = sizeof name;
    if (dialog.DoModal() != IDOK)
        return;
    program = AfxUtf8FromAnsi(static_cast<const char *>(dialog.GetPathName())).c_str();
    // With the SHELL flag still set, the list would go on showing TOOL_SHELL instead of the chosen
    // program. The choice reaches the record only with the next ShowStep.
    shell = 0;
    UpdateData(FALSE);
}

void CMenuEditDialog::OnBrowseDir()
{
    UpdateData(TRUE);
    std::string start;
    if (!AfxAnsiFromUtf8(static_cast<const char *>(dir), start))
        start.clear();
    CPathDlg dialog(this);
    dialog.SetPath(start.c_str());
    if (dialog.DoModal() != IDOK)
        return;
    // The path comes back in the code page, while `dir` holds UTF-8 like the other text members.
    dir = AfxUtf8FromAnsi(static_cast<const char *>(dialog.GetPath(0))).c_str();
    UpdateData(FALSE);
}

void CMenuEditDialog::ShowCodeMenu(int button, int field)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (int i = 0; i < kCodeCount; ++i)
        menu.AppendMenu(MF_STRING, ID_MENU_CODE_FIRST + i, kCodes[i].text);
    RECT rect = {};
    ::GetWindowRect(::GetDlgItem(m_hWnd, button), &rect);
    // Set before the menu opens, because OnInsertCode reads it when the chosen command arrives;
    // the command id tells the code but not the field.
    m_codeField = field;
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, rect.left, rect.bottom, this);
}

void CMenuEditDialog::OnParamCodes()
{
    ShowCodeMenu(IDC_MENU_PARAM_CODES, IDC_MENU_PARAM);
}

void CMenuEditDialog::OnStreamCodes()
{
    ShowCodeMenu(IDC_MENU_STREAM_CODES, IDC_MENU_STREAM);
}

void CMenuEditDialog::OnInsertCode(UINT id)
{
    const int index = static_cast<int>(id) - ID_MENU_CODE_FIRST;
    if (index < 0 || index >= kCodeCount)
        return;
    // What was typed into any field is kept.
    UpdateData(TRUE);
    CString &text = m_codeField == IDC_MENU_STREAM ? stream : param;
    HWND field = ::GetDlgItem(m_hWnd, m_codeField);
    // The field counts its selection in UTF-16 units.
    DWORD start = 0;
    ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    std::wstring wide = Utf8_ToUtf16String(static_cast<const char *>(text));
    // The code goes in at the start of the selection, and selected text stays behind it. In "-f "
    // with the caret at 3, "%p" gives "-f %p" and the caret ends at 5; "%()" gives "-f %()" and
    // also 5, before the closing parenthesis.
    const size_t at = start < wide.size() ? start : wide.size();
    const std::wstring code = Utf8_ToUtf16String(kCodes[index].code);
    wide.insert(at, code);
    text = Utf8_FromUtf16String(wide).c_str();
    // Setting the text resets the field's selection, so the caret is placed only after this.
    UpdateData(FALSE);
    ::SetFocus(field);
    // The caret after the code, for "%()" between its parentheses.
    const int caret = static_cast<int>(at + code.size()) - (code == L"%()" ? 1 : 0);
    ::SendMessageW(field, EM_SETSEL, caret, caret);
}

// Keeps two options from being on together: the one just clicked wins. The parameters refer to
// dialog members, so UpdateData(TRUE) fills them with the new ticks. If noWait is on and reload is
// clicked, both read 1 and noWait goes to 0; unticking an option leaves the other alone.
void CMenuEditDialog::KeepOneOf(int &kept, int &other)
{
    UpdateData(TRUE);
    if (kept && other)
        other = 0;
    UpdateData(FALSE);
}

void CMenuEditDialog::OnNoWait()
{
    KeepOneOf(noWait, reload);
}

void CMenuEditDialog::OnReload()
{
    KeepOneOf(reload, noWait);
}

void CMenuEditDialog::OnOK()
{
    ShowStep(-1);
    // On failure the dialog stays open with the rejected step shown, and nothing is written.
    if (!StepsInCodePage())
        return;
    WriteMenu(currentMenu);
    CDialog::OnOK();
}
