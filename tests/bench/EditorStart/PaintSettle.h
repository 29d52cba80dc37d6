// How the paint benchmark reads two looks at a window: what counts as a
// change and whether text is shown.  Pure functions over pixels (0xRRGGBB,
// row by row from the top), shared by the watcher of the editor (a Windows
// program under Wine) and the watcher of the peer editor (a native X11
// program), so that both editors are judged by the same rules.
#pragma once

#include <atomic>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace paintsettle {

// A change no wider and no higher than this is the blinking caret (one
// line high, a few pixels wide), not a paint the user waits for.
const int kCaretWidth = 4;
const int kCaretHeight = 64;

// At least this share of the text area (in thousandths) differs from its
// background where text is shown.
const int kInkPerMille = 5;

// One look at a window: its pixels and size.
template <class Pixel>
struct Look {
    std::vector<Pixel> pixels;
    int width = 0;
    int height = 0;
};

// Whether `after` differs from `before` by more than the caret blinking.
// Looks of different sizes (the window was resized) always differ.
template <class Pixel>
bool ChangedBeyondCaret(const std::vector<Pixel> &before, const std::vector<Pixel> &after, int width, int height)
{
    if (before.size() != after.size() || after.size() != (size_t)width * height)
        return true;
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const Pixel *a = &before[(size_t)y * width];
        const Pixel *b = &after[(size_t)y * width];
        for (int x = 0; x < width; ++x) {
            if (((a[x] ^ b[x]) & 0xFFFFFF) == 0)
                continue;
            if (x < left)
                left = x;
            if (x > right)
                right = x;
            if (y < top)
                top = y;
            bottom = y;
        }
    }
    if (right < 0)
        return false;
    return right - left + 1 > kCaretWidth || bottom - top + 1 > kCaretHeight;
}

// Whether the text area of a look shows text: in the middle of its lower
// half (away from margins, scroll bars and status lines), enough pixels
// differ from the most common colour there, the background.
template <class Pixel>
bool ShowsText(const std::vector<Pixel> &pixels, int width, int height)
{
    if (pixels.size() != (size_t)width * height)
        return false;
    const int x0 = width / 10, x1 = width * 6 / 10, y0 = height / 2, y1 = height * 9 / 10;
    if (x1 <= x0 || y1 <= y0)
        return false;
    std::unordered_map<unsigned, size_t> counts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++counts[(unsigned)pixels[(size_t)y * width + x] & 0xFFFFFF];
    size_t background = 0;
    for (const auto &colour : counts)
        if (colour.second > background)
            background = colour.second;
    const size_t area = (size_t)(x1 - x0) * (y1 - y0);
    return (area - background) * 1000 >= area * kInkPerMille;
}

// What a wait for a settled window asks for.
struct Settle {
    double since;     // when the wait began (on the clock of `now`)
    bool needText;    // the text area must show text
    bool needChange;  // the window must have changed since `since`
    double quietMs;   // unchanged this long after the last change
    double giveUpMs;  // no longer than this after `since`
};

// Waits until a window has settled: its looks (from `grab`, which fills a
// Look and returns false once the window is gone) have not changed beyond
// the caret for `quietMs`, meet what `settle` asks, and `idle()` holds.
// Returns the time (of `now()`) of the last change seen, or a negative
// value when the window went away or `giveUpMs` passed.  `last` is the
// look at `since`; empty when the first look counts as a change.  Changes
// are timed when the look that shows them was begun.
template <class Pixel, class Grab, class Idle, class Now, class Pause>
double WaitSettled(const Settle &settle, Look<Pixel> last, Grab grab, Idle idle, Now now, Pause pause)
{
    double lastChange = settle.since;
    bool changed = false;
    while (now() - settle.since < settle.giveUpMs) {
        // A change seen in a look happened before the look was begun.
        const double seen = now();
        Look<Pixel> look;
        if (!grab(look))
            return -1;
        const bool differs = last.width != look.width || last.height != look.height ||
                             ChangedBeyondCaret(last.pixels, look.pixels, look.width, look.height);
        last = std::move(look);
        if (differs) {
            lastChange = seen;
            changed = true;
            continue;
        }
        if (seen - lastChange >= settle.quietMs && (changed || !settle.needChange) &&
            (!settle.needText || ShowsText(last.pixels, last.width, last.height)) && idle())
            return lastChange;
        pause();
    }
    return -1;
}

// Resident memory that moves by less than this (MB) stands still.
const double kMemoryJitterMb = 1.0;

// Waits until the resident memory that `read()` gives (in MB; negative when
// it cannot be read) has stood still for `quietMs`, as a program may go on
// working after its window is painted; returns it, or a negative value
// when it cannot be read or `giveUpMs` passed.
template <class Read, class Now, class Pause>
double SettledMemory(Read read, double quietMs, double giveUpMs, Now now, Pause pause)
{
    const double start = now();
    double held = read(), since = start;
    while (held >= 0 && now() - start < giveUpMs) {
        pause();
        const double mb = read(), seen = now();
        if (mb < 0)
            return -1;
        if (mb - held > kMemoryJitterMb || held - mb > kMemoryJitterMb) {
            held = mb;
            since = seen;
        } else if (seen - since >= quietMs) {
            return mb;
        }
    }
    return -1;
}

// Looks whether `complete()` holds, with a pause between looks, until it
// does or `stop` is set, and stores the time (of `now()`) it was first seen
// to hold in `completeAt` (negative until then).  The watchers run it on a
// thread of their own while they read the window, so that the time a saved
// file is complete is known to within a pause, however long one look at
// the window takes.
template <class Complete, class Now, class Pause>
void WatchUntilComplete(std::atomic<double> &completeAt, const std::atomic<bool> &stop, Complete complete, Now now,
                        Pause pause)
{
    while (!stop.load()) {
        if (complete()) {
            completeAt.store(now());
            return;
        }
        pause();
    }
}

} // namespace paintsettle
