/*
 * Runs a one-line text prompt built from an in-memory dialog template. Callers set the public
 * fields before the modal loop starts; OnInitDialog then prepares the edit control, and
 * DoDataExchange moves text between it and m_text, or m_textUtf8 when m_wide is set. The edit can
 * be replaced during start-up, so it is looked up by id and no handle is kept.
 */
#include "WinKit/TextInputDialog.h"

#include "Framework/DataExchange.h"
#include "WinKit/InputDialogLayout.h"
#include "WinKit/WideField.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CTextInputDialog, CDialog)
END_MESSAGE_MAP()

CTextInputDialog::CTextInputDialog(CWnd *parent, BOOL password)
    : m_wide(0), m_passwordRecreate(0), m_focus(0), m_widthAdjust(0)
{
    InitModalIndirect(InputDialog_Template(password != FALSE), parent);
}

CTextInputDialog::~CTextInputDialog() = default;

int CTextInputDialog::GetTextInto(char *buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    // One byte is reserved for the terminator: "hello" with size 4 stores "hel" and returns 3.
    int length = m_text.GetLength() < size - 1 ? m_text.GetLength() : size - 1;
    std::memcpy(buffer, static_cast<const char *>(m_text), static_cast<size_t>(length));
    buffer[length] = 0;
    return length;
}

void CTextInputDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    if (!m_wide)
        DDX_Text(pDX, INPUT_DIALOG_EDIT, m_text);
    else if (pDX->m_bSaveAndValidate)
        m_textUtf8 = WideField_GetUtf8(m_hWnd, INPUT_DIALOG_EDIT);
    else
        WideField_SetUtf8(m_hWnd, INPUT_DIALOG_EDIT, m_textUtf8);
}

// The new edit starts empty, so this must run before any text is put into the field.
void CTextInputDialog::RecreateAsPassword()
{
    HWND old = ::GetDlgItem(m_hWnd, INPUT_DIALOG_EDIT);
    if (!old)
        return;
    // Child windows are placed in the parent's client coordinates, so both screen corners are
    // converted.
    RECT r;
    ::GetWindowRect(old, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
    DWORD style = static_cast<DWORD>(::GetWindowLongA(old, GWL_STYLE)) | ES_PASSWORD;
    DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(old, GWL_EXSTYLE));
    auto font = static_cast<WPARAM>(::SendMessageA(old, WM_GETFONT, 0, 0));
    HWND edit = ::CreateWindowExA(exStyle, "EDIT", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                  m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(INPUT_DIALOG_EDIT)),
                                  reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(m_hWnd, GWLP_HINSTANCE)), nullptr);
    // The old edit is still intact here and stays in use.
    if (!edit)
        return;
    // The new field takes the old one's place in the tab order.
    ::SetWindowPos(edit, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::DestroyWindow(old);
    ::SendMessageA(edit, WM_SETFONT, font, FALSE);
}

BOOL CTextInputDialog::OnInitDialog()
{
    // Replacement comes first, otherwise WideField_Make would prepare a control that is about to
    // be destroyed.
    if (m_passwordRecreate)
        RecreateAsPassword();
    if (m_wide)
        WideField_Make(m_hWnd, INPUT_DIALOG_EDIT);
    return InputDialog_Init(*this, TEXT_INPUT_DIALOG_MARK, m_focus, m_widthAdjust, true, m_caption, m_prompt);
}
