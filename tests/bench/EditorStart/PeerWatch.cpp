// What a user of the peer editor waits for, measured as PaintWatch measures
// the editor, for the side-by-side figures of scripts/bench.sh.  A native
// X11 program, as the peer is one; bench-paint.sh builds it with the
// system's compiler:
//
//   PeerWatch open <program> [file]   starts the program (with the file)
//       and waits until its top-level window (titled with the file's name)
//       is painted completely; then, with a file, types a burst of 100
//       characters at once, saves with Ctrl+S until the file on disk holds
//       them, and goes to the end with Ctrl+End, each until painted.
//
// Keys are XTest events, as from a keyboard.  "Painted" is read from the
// window's pixels by the rules of PaintSettle.h.  Memory is the process's
// own, from /proc, once it stands still after the paint: the peak resident
// size and the memory it allocated itself.  Figures go to stdout as "name value" lines.
#include "PaintSettle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Look = paintsettle::Look<uint32_t>;

const int kBurstLength = 100;
const double kQuietMs = 400;     // unchanged this long after the last change
const double kGiveUpMs = 600000; // the 1 GB file under a loaded machine

double NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

void Pause()
{
    const timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
}

// Requests on a window that has just gone away fail; the calls that made
// them report it through their results.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Starts `program` (with `file`), its output thrown away; 0 when it fails.
pid_t Start(const char *program, const char *file)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? 0 : pid;
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    if (file)
        execlp(program, program, file, static_cast<char *>(nullptr));
    else
        execlp(program, program, static_cast<char *>(nullptr));
    _exit(127);
}

bool Running(pid_t pid)
{
    int status;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void Stop(pid_t pid)
{
    if (!Running(pid))
        return;
    kill(pid, SIGTERM);
    const double asked = NowMs();
    while (Running(pid) && NowMs() - asked < 5000)
        Pause();
    if (Running(pid)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// A line "<field> <n> kB" of /proc/<pid>/status, in MB; negative when missing.
double StatusMb(pid_t pid, const char *field)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *status = fopen(path.c_str(), "r");
    if (!status)
        return -1;
    double mb = -1;
    char line[256];
    const size_t length = strlen(field);
    while (fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0 && line[length] == ':') {
            mb = strtod(line + length + 1, nullptr) / 1024.0;
            break;
        }
    fclose(status);
    return mb;
}

// A CARDINAL or text property of `window`; empty when it has none.
std::string Property(Display *display, Window window, const char *name, Atom type)
{
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (actual == XA_CARDINAL && format == 32 && count >= 1)
            value = std::to_string(*reinterpret_cast<unsigned long *>(data));
        else if (actual == type && format == 8)
            value.assign(reinterpret_cast<char *>(data), count);
    }
    if (data)
        XFree(data);
    return value;
}

// The shown top-level window of process `pid` whose title holds `name`
// (any title when `name` is empty); 0 when there is none yet.
Window FindWindow(Display *display, pid_t pid, const std::string &name)
{
    Window rootOut, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootOut, &parent, &children, &count))
        return 0;
    Window found = 0;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            Property(display, children[i], "_NET_WM_PID", XA_CARDINAL) != std::to_string(pid))
            continue;
        std::string title = Property(display, children[i], "_NET_WM_NAME", utf8);
        if (title.empty())
            title = Property(display, children[i], "WM_NAME", XA_STRING);
        if (title.find(name) != std::string::npos)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// The pixels `window` shows; false when it is no longer shown.
bool Grab(Display *display, Window window, Look &look)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    look.width = attributes.width;
    look.height = attributes.height;
    look.pixels.resize((size_t)look.width * look.height);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < look.height; ++y) {
        uint32_t *row = &look.pixels[(size_t)y * look.width];
        if (direct)
            memcpy(row, image->data + (size_t)y * image->bytes_per_line, (size_t)look.width * 4);
        else
            for (int x = 0; x < look.width; ++x)
                row[x] = (uint32_t)XGetPixel(image, x, y);
        for (int x = 0; x < look.width; ++x)
            row[x] &= 0xFFFFFF;
    }
    XDestroyImage(image);
    return true;
}

// Waits until `window` has settled (see WaitSettled); the time of its last
// change, negative when it never settled.
double WaitPainted(Display *display, Window window, const paintsettle::Settle &settle, Look before)
{
    return paintsettle::WaitSettled(
        settle, std::move(before), [&](Look &look) { return Grab(display, window, look); },
        [] { return true; }, NowMs, Pause);
}

void Key(Display *display, KeySym key, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
}

// Presses `key` with Control held, as one sends it from the keyboard.
void ControlKey(Display *display, KeySym key)
{
    Key(display, XK_Control_L, true);
    Key(display, key, true);
    Key(display, key, false);
    Key(display, XK_Control_L, false);
    XFlush(display);
}

// Sends the keys and reports the time until the window has shown their
// effect, as `name`; false (reported) when nothing changed.
template <class Send>
bool MeasureKeys(Display *display, Window window, const char *name, Send send)
{
    Look before;
    if (!Grab(display, window, before)) {
        printf("error %s-window-gone\n", name);
        return false;
    }
    const double sent = NowMs();
    send();
    const double painted = WaitPainted(display, window, {sent, false, true, kQuietMs, kGiveUpMs}, std::move(before));
    if (painted < 0) {
        printf("error %s-not-shown\n", name);
        return false;
    }
    printf("%s_ms %.0f\n", name, painted - sent);
    return true;
}

// Ctrl+S until the file is `size` bytes long, newer than before, and the
// window has settled; reports save_ms.  A thread of its own watches the
// file, as PaintWatch does, whatever one look at the window takes.
bool MeasureSave(Display *display, Window window, const char *file, off_t size)
{
    struct stat before;
    Look look;
    if (stat(file, &before) != 0 || !Grab(display, window, look))
        return false;
    std::atomic<double> written{-1};
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        paintsettle::WatchUntilComplete(
            written, stop,
            [&] {
                struct stat now;
                return stat(file, &now) == 0 && now.st_size == size &&
                       (now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec);
            },
            NowMs, [] {
                const timespec pause = {0, 1000000};
                nanosleep(&pause, nullptr);
            });
    });
    const double sent = NowMs();
    ControlKey(display, XK_s);
    const double settled = paintsettle::WaitSettled(
        {sent, false, false, kQuietMs, kGiveUpMs}, std::move(look),
        [&](Look &next) { return Grab(display, window, next); }, [&] { return written.load() >= 0; }, NowMs, Pause);
    stop.store(true);
    watcher.join();
    if (settled < 0 || written.load() < 0) {
        printf("error not-saved\n");
        return false;
    }
    printf("save_ms %.0f\n", (written.load() > settled ? written.load() : settled) - sent);
    return true;
}

// The edits after the file is shown: the burst, the save, Ctrl+End.
void MeasureEdits(Display *display, Window window, const char *file)
{
    struct stat opened;
    if (stat(file, &opened) != 0)
        return;
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    Window focus = 0;
    int revert;
    XGetInputFocus(display, &focus, &revert);
    if (focus != window) {
        printf("error not-focused\n");
        return;
    }
    const bool typed = MeasureKeys(display, window, "burst", [&] {
        for (int i = 0; i < kBurstLength; ++i) {
            Key(display, XK_a + i % 26, true);
            Key(display, XK_a + i % 26, false);
        }
        XFlush(display);
    });
    if (typed)
        MeasureSave(display, window, file, opened.st_size + kBurstLength);
    MeasureKeys(display, window, "end", [&] { ControlKey(display, XK_End); });
}

int RunOpen(Display *display, const char *program, const char *file)
{
    const double start = NowMs();
    const pid_t pid = Start(program, file);
    if (!pid) {
        printf("error cannot-start\n");
        return 1;
    }
    std::string name;
    if (file) {
        name = file;
        name = name.substr(name.rfind('/') + 1);
    }
    Window window = 0;
    while (!window && NowMs() - start < kGiveUpMs && Running(pid)) {
        window = FindWindow(display, pid, name);
        if (!window)
            Pause();
    }
    const double painted =
        window ? WaitPainted(display, window, {start, file != nullptr, true, kQuietMs, kGiveUpMs}, Look()) : -1;
    int result = 1;
    if (painted < 0) {
        printf("error not-painted\n");
    } else {
        printf("painted_ms %.0f\n", painted - start);
        // The memory it allocated itself, as Wine gives it for the editor:
        // resident (RssAnon) and swapped out.
        const double own = paintsettle::SettledMemory(
            [&] {
                const double resident = StatusMb(pid, "RssAnon"), swapped = StatusMb(pid, "VmSwap");
                return resident < 0 || swapped < 0 ? -1.0 : resident + swapped;
            },
            kQuietMs, kGiveUpMs, NowMs, Pause);
        if (own >= 0)
            printf("peak_mb %.1f\nanon_mb %.1f\n", StatusMb(pid, "VmHWM"), own);
        else
            printf("error memory-not-settled\n");
        if (file)
            MeasureEdits(display, window, file);
        result = 0;
    }
    Stop(pid);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Each figure is out at once, should the run be killed later.
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 3 || argc > 4 || strcmp(argv[1], "open") != 0) {
        fprintf(stderr, "usage: PeerWatch open <program> [file]\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "PeerWatch: no X display with the XTest extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    const int result = RunOpen(display, argv[2], argc == 4 ? argv[3] : nullptr);
    XCloseDisplay(display);
    return result;
}
