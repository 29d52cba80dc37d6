// Program entry of the editor: registers the main window class, shows the
// main window titled "Editor" and runs the message loop until it is closed.
#include <windows.h>

namespace {

const char kMainClass[] = "QwEditorMain";

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Closing the window reaches DefWindowProcA, which destroys it; the quit message posted here
    // then ends the loop in WinMain.
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(128));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class brush given as a system colour is the colour's index plus one, so that index 0
    // differs from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kMainClass;
    return RegisterClassA(&wc) != 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCmd)
{
    // The class has to be registered before CreateWindowExA can find it by name.
    if (!RegisterMainClass(instance))
        return 1;
    HWND frame = CreateWindowExA(0, kMainClass, "Editor", WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 nullptr, nullptr, instance, nullptr);
    if (!frame)
        return 1;
    ShowWindow(frame, showCmd);
    UpdateWindow(frame);

    MSG msg;
    BOOL got;
    // GetMessageA gives 0 for WM_QUIT and -1 on failure, so a plain truth test would keep looping
    // on an error.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got < 0 ? 1 : static_cast<int>(msg.wParam);
}
