// Compares Fmt_SPrintA with the C runtime's snprintf on the formats the
// editor and the scanners use.  Prints nanoseconds per call and the ratio.
#include "TextLib/FmtPrint.h"

#include <windows.h>

#include <stdio.h>

namespace {

// Counter ticks divided by ticks per second; only the difference of two calls has a meaning.
double Seconds()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Each call's result is stored here: being volatile, the store can't be optimized away, so the
// result must still be produced.
volatile int g_sink;

// Keeps the fastest of five rounds, since interruptions only lengthen a round. A round of 0.1 s
// gives 0.1 * 1e9 / 2,000,000 = 50 ns per call.
template <typename F>
double NanosecondsPerCall(F call)
{
    const int calls = 2000000;
    double best = 1e9;
    for (int round = 0; round < 5; round++) {
        double start = Seconds();
        for (int i = 0; i < calls; i++)
            g_sink = call(i);
        double elapsed = (Seconds() - start) * 1e9 / calls;
        if (elapsed < best)
            best = elapsed;
    }
    return best;
}

// `isString` must fit the format, true for %s and false for %i, because it picks the argument
// passed. Numbers run from 0 to 1023, one to four digits.
void Compare(const char *name, const char *format, bool isString)
{
    char buffer[256];
    const char *text = "C:\\Programme\\Editor\\Beispiel.txt";
    double own = NanosecondsPerCall([&](int i) {
        return isString ? Fmt_SPrintA(buffer, format, text) : Fmt_SPrintA(buffer, format, i & 1023);
    });
    double runtime = NanosecondsPerCall([&](int i) {
        return isString ? snprintf(buffer, sizeof buffer, format, text)
                        : snprintf(buffer, sizeof buffer, format, i & 1023);
    });
    // A ratio below 1 means Fmt_SPrintA was the faster one.
    printf("%-14s Fmt_SPrintA %7.1f ns   snprintf %7.1f ns   ratio %.2f\n", name, own, runtime,
           own / runtime);
}

} // namespace

int main()
{
    Compare("\"%i\"", "%i", false);
    Compare("\"%3i\"", "%3i", false);
    Compare("\"Menu%i\"", "Menu%i", false);
    Compare("\"%s\"", "%s", true);
    Compare("\"Datei: %s\"", "Datei: %s", true);
    return 0;
}
