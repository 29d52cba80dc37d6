// The framework object of the running enhanced file dialog's hook window.
// The class library's file dialog handles the dialog's notifications in its
// own object; while an enhanced dialog runs, this object takes the hook
// window over so that the enhancer sees them first.
#pragma once

#include "Framework/FileDialog.h"

class COfnHookDialog : public CFileDialog {
public:
    COfnHookDialog();
    ~COfnHookDialog() override;

    // The one helper, made on first use; deleted by DeleteInstance at exit.
    static COfnHookDialog *Instance();
    static void DeleteInstance();

    // Takes the hook window over from the framework object that has it: 1
    // when there was one (it keeps the handle in its own field), else 0.
    int Attach(HWND hookWindow);

protected:
    // Hands the dialog's notifications to the enhancer, then to the file
    // dialog's own handling.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
    CWnd *m_previousOwner;  // the framework object that had the hook window
};
