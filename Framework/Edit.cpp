/*
 * Creates the system's edit control and passes selection and line requests on to it as window
 * messages; the control itself holds the text and the selection.
 */
#include "Framework/Edit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int &nStartChar, int &nEndChar) const
{
    // EM_GETSEL fills both variables through these pointers, so positions above 65535 arrive
    // whole, which its packed return value cannot carry.
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    nStartChar = (int)start;
    nEndChar = (int)end;
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, (WPARAM)nStartChar, nEndChar);
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int nIndex, char *pszBuffer, int nMaxLength) const
{
    // The buffer must at least hold the size word written into it next; a smaller or negative
    // length copies nothing.
    if (nMaxLength < (int)sizeof(WORD))
        return 0;
    // The control reads the buffer size from its first word.
    *(WORD *)pszBuffer = (WORD)(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
    return (int)SendMessage(EM_GETLINE, (WPARAM)nIndex, (LPARAM)pszBuffer);
}
