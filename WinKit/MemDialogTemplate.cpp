#include "WinKit/MemDialogTemplate.h"

#include <cstring>

namespace {
// Offset of cDlgItems in the extended header, in words.
const size_t kItemCountWord = 8;
} // namespace

CMemDialogTemplate::CMemDialogTemplate(const char *caption, DWORD style, short cx, short cy,
                                       const char *fontFace, WORD pointSize)
{
    PutWord(1);      // dlgVer
    PutWord(0xFFFF); // signature of the extended form
    PutDword(0);     // helpID
    PutDword(0);     // exStyle
    PutDword(style | DS_SETFONT);
    PutWord(0); // cDlgItems, counted by Add
    PutWord(0);
    PutWord(0);
    PutWord((WORD)cx);
    PutWord((WORD)cy);
    PutWord(0); // no menu
    PutWord(0); // the standard dialog class
    PutText(caption);
    PutWord(pointSize);
    PutWord(FW_NORMAL);
    PutWord(MAKEWORD(0, DEFAULT_CHARSET)); // italic byte, then character set
    PutText(fontFace);
}

void CMemDialogTemplate::AddItem(ControlClass cls, WORD id, const char *text, DWORD style, short x, short y,
                                 short cx, short cy, DWORD exStyle)
{
    AlignDword();
    PutDword(0); // helpID
    PutDword(exStyle);
    PutDword(style | WS_CHILD);
    PutWord((WORD)x);
    PutWord((WORD)y);
    PutWord((WORD)cx);
    PutWord((WORD)cy);
    PutDword(id);
    PutWord(0xFFFF);
    PutWord(cls);
    PutText(text);
    PutWord(0); // no creation data
    ++m_data[kItemCountWord];
}

void CMemDialogTemplate::PutDword(DWORD value)
{
    PutWord(LOWORD(value));
    PutWord(HIWORD(value));
}

void CMemDialogTemplate::PutText(const char *text)
{
    int length = text ? (int)strlen(text) : 0;
    if (length > 0) {
        int units = MultiByteToWideChar(1252, 0, text, length, nullptr, 0);
        size_t at = m_data.size();
        m_data.resize(at + units);
        MultiByteToWideChar(1252, 0, text, length, (WCHAR *)&m_data[at], units);
    }
    PutWord(0);
}

void CMemDialogTemplate::AlignDword()
{
    if (m_data.size() % 2)
        PutWord(0);
}
