// CMenuEditDialog: "Menüberabeitung", the editor of one format's tool
// menus: their names, and for each menu its steps with program, parameters,
// directory, standard-input text, shell flag, wait, save, reload and window
// state.  The caller sets `format` and runs DoModal; what was written stays
// written whatever the dialog returns.  Changes are written when another
// menu is chosen, a menu is made or deleted, and on OK.
#pragma once

#include "Editor/Tools/ToolMenu.h"

#include "Framework/Dialog.h"
#include "Framework/String.h"
#include "TextLib/StringChain.h"

#include <string>

class CMenuEditDialog : public CDialog {
public:
    explicit CMenuEditDialog(CWnd *pParent = nullptr);
    ~CMenuEditDialog() override;

    INT_PTR DoModal() override;

    // Data exchange with the controls; the texts in UTF-8.
    int save;
    int shell;
    int noWait;
    int noSave;
    int reload;
    CString program;
    CString param;
    CString dir;
    CString stream;
    int menuIndex;
    int stepIndex;
    int show; // 0 hidden, 1 normal, 2 maximised, 3 minimised, 4 shown without activation

    CString format;    // in: the format key whose menus are edited
    CString formatKey; // the key that is opened

    CStringChain menuNames; // the menus' names with their '&', in UTF-8
    int stepCount;
    int currentStep; // the step shown in the fields, -1 none
    int currentMenu; // the menu whose steps are loaded, -1 none
    ToolStep steps[TOOL_STEP_MAX];

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnNewMenu();
    void OnDeleteMenu();
    void OnNewStep();
    void OnDeleteStep();
    void OnStepUp();
    void OnStepDown();
    void OnBrowseProgram();
    void OnBrowseDir();
    void OnParamCodes();
    void OnStreamCodes();
    void OnNoWait();
    void OnReload();
    void OnStepSelected();
    void OnMenuSelected();
    void OnInsertCode(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void LoadMenuList();
    void LoadSteps(int menu);
    void ShowStep(int step);
    // Writes menu m as it stands in the records; says so when that failed.
    void WriteMenu(int menu);
    void EnableStepControls();
    // Puts the step's list line: "SHELL" or its program.
    void SetStepLine(int step, const std::wstring &text);
    // Whether the program, folder and input texts of every step are in the
    // code page; otherwise the first other step is shown, a box says why,
    // and nothing is written.
    bool StepsInCodePage();
    void SwapSteps(int a, int b);
    // The no-wait / reload exclusion: `kept` stays set, the other is cleared.
    void KeepOneOf(int &kept, int &other);
    // The placeholder menu under the button, for the field beside it.
    void ShowCodeMenu(int button, int field);
    void Report(const char *text, UINT type);

    int m_codeField; // the field a placeholder goes into
};
