// The view options dialog "Konfiguration": tab width, the display and
// editing options of ViewOptions, the word-jump stops and the caret-word
// mode.  It changes nothing itself: "OK" sends the new bits and the tab
// width to the view.
#pragma once

#include "Framework/Dialog.h"

class CTextView;
class CDataExchange;

// The option bits the dialog shows: its check boxes in control order, and
// the caret-word mode (VIEWOPT_CARET_WORD_MODE) when it can be changed.
const unsigned VIEWOPTIONS_DIALOG_MASK = 0xFE0F;

// The mask "OK" sends: the check boxes, and the caret-word mode when its
// buttons are enabled.
unsigned ViewOptions_SentMask(bool caretWordEnabled);
// The caret-word buttons can be used when the view announces the feature
// and the mode is 0, 1 or 2.
bool ViewOptions_CaretWordEnabled(unsigned options);

class CViewOptionsDialog : public CDialog {
public:
    CViewOptionsDialog();

    INT_PTR Execute(CTextView *view, unsigned options, int tabWidth);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange *pDX) override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

private:
    CTextView *m_view;
    unsigned m_options;
    int m_tabWidth;
    int m_checks[11];
    int m_caretWordMode;
};
