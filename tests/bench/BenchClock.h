// The clock of the benchmark programs: the performance counter in seconds,
// and the middle of three timed runs.
#pragma once

#include <windows.h>

inline LARGE_INTEGER BenchNow()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

inline double SecondsSince(LARGE_INTEGER start)
{
    LARGE_INTEGER now = BenchNow(), frequency;
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

inline double Median(double a, double b, double c)
{
    return a < b ? (b < c ? b : a < c ? c : a) : (a < c ? a : b < c ? c : b);
}
