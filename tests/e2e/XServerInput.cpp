/*
 * Drives the X server's keyboard and pointer by running a small Python script on the Linux side,
 * since the script can load libX11 and libXtst there. The script is written once into a temporary
 * folder that all calls share. Each call then starts a fresh python3 with its steps as arguments,
 * so no X connection outlives a call. The readiness check runs the same script without steps.
 */
#include "tests/e2e/XServerInput.h"

#include "tests/Support/TestSupport.h"

namespace qwtest {

namespace {

// Presses the chords given as arguments through XTest on $DISPLAY, moves
// the pointer for a step "pointer:X,Y" and clicks its left button for
// "click"; prints the focus window first.  Exit status 2: no display or no
// XTest, 3: a key name the keyboard does not have.
const char kScript[] = R"(import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
t = ctypes.CDLL("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(2)
focus, revert = ctypes.c_ulong(), ctypes.c_int()
x.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
names = {0: "none", 1: "pointer root", x.XDefaultRootWindow(display): "root"}
print("focus=" + names.get(focus.value, hex(focus.value)))
for chord in sys.argv[1:]:
    if chord.startswith("pointer:"):
        px, py = (int(v) for v in chord[8:].split(","))
        t.XTestFakeMotionEvent(display, -1, px, py, 0)
        x.XSync(display, 0)
        continue
    if chord == "click":
        t.XTestFakeButtonEvent(display, 1, 1, 0)
        t.XTestFakeButtonEvent(display, 1, 0, 0)
        x.XSync(display, 0)
        continue
    codes = [x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode())) for name in chord.split("+")]
    if 0 in codes:
        sys.exit(3)
    for code in codes:
        t.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        t.XTestFakeKeyEvent(display, code, 0, 0)
    x.XSync(display, 0)
)";

// The script's folder; empty when it could not be written.
const TempDir *ScriptDir()
{
    static TempDir dir;
    // Being static, the write is tried once per process; a failure is remembered and every later
    // call gets null.
    static const bool written = WriteFileBytes(dir.File("xkeys.py"), kScript);
    return written ? &dir : nullptr;
}

} // namespace

bool XServerInputReady()
{
    const TempDir *dir = ScriptDir();
    // With no arguments the script's loop has nothing to press, so this run only tests that the
    // libraries load and a display opens.
    return dir && !UnixPathOf(dir->Path()).empty() && RunUnix(dir->Path(), "python3 xkeys.py");
}

// Must stay equal to the word the script compares with; otherwise the step would be looked up as a
// key name.
const char kXClick[] = "click";

std::string XPointerTo(POINT point)
{
    // The point (120, 45) becomes "pointer:120,45"; the script drops the first 8 characters and
    // splits the rest at the comma.
    return "pointer:" + std::to_string(point.x) + "," + std::to_string(point.y);
}

// Steps run in order and stop at the first unknown key name: earlier steps have then taken effect,
// but no key of the failing chord is pressed.
bool SendXServerInput(const std::vector<std::string> &chords, std::string *focus)
{
    const TempDir *dir = ScriptDir();
    if (!dir)
        return false;
    std::string command = "python3 xkeys.py";
    // The quotes keep each step one argument, so a step must not contain a single quote itself.
    for (const std::string &chord : chords)
        command += " '" + chord + "'";
    std::string output;
    const bool pressed = RunUnix(dir->Path(), command, &output);
    if (focus) {
        // For "focus=root" and a newline at 10, the length is 10 - 0 - 6 = 4, "root". Without a
        // focus line, the whole output is handed over as the message.
        const size_t start = output.find("focus=");
        *focus = start == std::string::npos ? output : output.substr(start + 6, output.find('\n', start) - start - 6);
    }
    return pressed;
}

} // namespace qwtest
