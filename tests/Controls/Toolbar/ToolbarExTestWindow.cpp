/*
 * Hosts toolbars for tests and lets them check what a bar sends and what it paints. A BarHost is a
 * child of one shared top-level window, whose first use also registers the toolbar classes. AddBar
 * puts a bar in the host, and Proc appends the bar's commands and notifications to notices; posted
 * ones arrive only once messages are pumped. MakeStrip and Button build input for a bar, while
 * Snapshot paints a bar into memory so that single pixels can be read.
 */
#include "tests/Controls/Toolbar/ToolbarExTestWindow.h"

#include "Controls/Toolbar/ToolbarEx.h"

namespace tbxtest {

namespace {
const char kClassName[] = "ToolbarExTestHost";

HWND TopWindow()
{
    // One top-level window for the whole run: under Xvfb without a window
    // manager, destroying top-level windows is slow.
    static HWND top = nullptr;
    if (!top) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "ToolbarExTestTop";
        RegisterClassA(&wc);
        top = CreateWindowExA(0, wc.lpszClassName, "Toolbar tests", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 700,
                              300, nullptr, nullptr, wc.hInstance, nullptr);
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        ToolbarEx_RegisterClass(wc.hInstance);
    }
    return top;
}
} // namespace

BarHost::BarHost()
{
    HWND top = TopWindow();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    // From the second host on this call fails because the class exists, and the first
    // registration, with the same Proc, serves.
    RegisterClassA(&wc);
    m_hwnd = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 680, 260, top, nullptr,
                             wc.hInstance, nullptr);
    // Set after creation, so Proc finds a null self for the messages CreateWindowExA sends and
    // passes them on unrecorded.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

BarHost::~BarHost()
{
    // Takes the bars down too, as they are child windows. Proc may still record meanwhile, since
    // notices outlives this body.
    DestroyWindow(m_hwnd);
}

HWND BarHost::AddBar(const char *className, DWORD style, int width, int height)
{
    HWND bar = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | style, 0, 0,
                               width, height, m_hwnd, reinterpret_cast<HMENU>(77), GetModuleHandleA(nullptr), nullptr);
    // A toolbar needs the record size before any buttons are added.
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return bar;
}

void BarHost::Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK BarHost::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *self = reinterpret_cast<BarHost *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == WM_COMMAND)
        self->notices.push_back({msg, wParam, 0, -1});
    if (self && msg == WM_NOTIFY) {
        auto *header = reinterpret_cast<const NMHDR *>(lParam);
        // iItem is read only for TBN_DROPDOWN, since other codes can come with a different
        // structure behind NMHDR.
        int item = header->code == TBN_DROPDOWN ? reinterpret_cast<const NMTOOLBARW *>(lParam)->iItem : -1;
        self->notices.push_back({msg, wParam, header->code, item});
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HBITMAP MakeStrip(int size, const std::vector<COLORREF> &colours)
{
    int count = static_cast<int>(colours.size());
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size * count, size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto *pixel = static_cast<DWORD *>(bits);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size * count; ++x) {
            COLORREF c = colours[x / size];
            // Turns COLORREF 0x00BBGGRR into the bitmap's 0x00RRGGBB: RGB(255, 0, 0) is 0x0000FF
            // and is stored as 0xFF0000.
            pixel[y * size * count + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
    return bitmap;
}

TBBUTTON Button(int image, int id, BYTE state, BYTE style, INT_PTR string, WORD exStyle)
{
    TBBUTTON button = {};
    button.iBitmap = image;
    button.idCommand = id;
    button.fsState = state;
    button.fsStyle = style;
    button.bReserved[0] = LOBYTE(exStyle);
    button.bReserved[1] = HIBYTE(exStyle);
    button.iString = string;
    return button;
}

Snapshot::Snapshot(HWND bar)
{
    RECT client;
    GetClientRect(bar, &client);
    m_width = client.right;
    m_height = client.bottom;
    BITMAPINFO info = {};
    // The negative height stores the top row first, so At can index rows by y directly.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<const DWORD *>(bits);
    m_old = SelectObject(m_dc, m_bitmap);
    SendMessageA(bar, WM_PAINT, reinterpret_cast<WPARAM>(m_dc), 0);
    // GDI may batch drawing, so it is flushed before At reads the bits directly.
    GdiFlush();
}

Snapshot::~Snapshot()
{
    // A bitmap cannot be deleted while it is selected into a DC.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

COLORREF Snapshot::At(int x, int y) const
{
    DWORD p = m_bits[y * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

} // namespace tbxtest
