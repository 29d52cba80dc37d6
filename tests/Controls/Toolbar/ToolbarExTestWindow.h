// A parent window for toolbar tests that records the WM_COMMAND and
// WM_NOTIFY messages its toolbars send, and bars made in it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

namespace tbxtest {

struct Notice {
    UINT msg;      // WM_COMMAND or WM_NOTIFY
    WPARAM wParam;
    UINT code;     // notification code of WM_NOTIFY
    int item;      // iItem of TBN_DROPDOWN
};

class BarHost {
public:
    BarHost();
    ~BarHost();
    BarHost(const BarHost &) = delete;
    BarHost &operator=(const BarHost &) = delete;

    HWND Hwnd() const { return m_hwnd; }
    // A toolbar of the class (the control's, or the system's as an oracle).
    HWND AddBar(const char *className, DWORD style = 0, int width = 600, int height = 80);
    // Runs this thread's pending messages (posted commands).
    static void Pump();

    std::vector<Notice> notices;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd = nullptr;
};

// A 32-bit bitmap of `count` square cells of `size` pixels, cell i filled
// with colours[i] (COLORREF), for TB_ADDBITMAP with a null instance.
HBITMAP MakeStrip(int size, const std::vector<COLORREF> &colours);
// A button record.
TBBUTTON Button(int image, int id, BYTE state = TBSTATE_ENABLED, BYTE style = BTNS_BUTTON, INT_PTR string = -1,
                WORD exStyle = 0);
// Paints the bar into a 32-bit memory bitmap and reads a pixel (COLORREF).
class Snapshot {
public:
    explicit Snapshot(HWND bar);
    ~Snapshot();
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;
    COLORREF At(int x, int y) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    const DWORD *m_bits = nullptr;
    int m_width = 0, m_height = 0;
};

} // namespace tbxtest
