/*
 * Feeds synthetic keyboard input to whichever window has the focus, and reads back focus and field
 * text. Chords and single keys share one helper that sends virtual keys; typed text goes out as
 * Unicode units instead, independent of the keyboard layout.
 */
#include "tests/e2e/KeyInput.h"

namespace qwtest {

namespace {

// Presses the keys down in order and lets them go in reverse order.
void PressInOrder(const WORD *keys, int count)
{
    // Room for three keys, down and up; count must not exceed 3.
    INPUT input[6] = {};
    for (int i = 0; i < count; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = keys[i];
        // Mirrored slot: with two keys, downs fill 0 and 1, ups 3 and 2.
        input[2 * count - 1 - i].type = INPUT_KEYBOARD;
        input[2 * count - 1 - i].ki.wVk = keys[i];
        input[2 * count - 1 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    // One call for the whole chord, so no other input gets in between its events.
    SendInput((UINT)(2 * count), input, sizeof(INPUT));
}

} // namespace

void PressChord(WORD modifier, WORD key)
{
    const WORD keys[] = {modifier, key};
    PressInOrder(keys, 2);
}

void TypeUnits(const std::wstring &units)
{
    for (wchar_t unit : units) {
        INPUT input[2] = {};
        for (int i = 0; i < 2; ++i) {
            input[i].type = INPUT_KEYBOARD;
            // wVk stays 0, as KEYEVENTF_UNICODE requires.
            input[i].ki.wScan = unit;
            input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, input, sizeof(INPUT));
    }
}

void PressChord(WORD modifier, WORD modifier2, WORD key)
{
    const WORD keys[] = {modifier, modifier2, key};
    PressInOrder(keys, 3);
}

void PressKey(WORD key) { PressInOrder(&key, 1); }

HWND FocusOf(HWND window)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::wstring FieldText(HWND dialog, int id)
{
    wchar_t text[64] = L"";
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

} // namespace qwtest
