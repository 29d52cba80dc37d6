// Times Pat_MatchA on adversarial patterns over 10,000 and 100,000 bytes of
// 'a': star runs, nested spans and skip runs that a plain backtracking
// matcher would try in exponentially many ways.
#include "TextLib/PatternMatch.h"

#include "../BenchClock.h"

#include <stdio.h>

#include <string>

namespace {

void Time(const char *name, const std::string &pattern, int textLength)
{
    std::string text(textLength, 'a');
    LARGE_INTEGER start = BenchNow();
    int result = Pat_MatchA(pattern.data(), (int)pattern.size(), text.data(), textLength, 0);
    printf("%-28s %7d bytes  %9.2f ms  result %d\n", name, textLength, SecondsSince(start) * 1e3,
           result);
}

std::string Repeat(const char *piece, int times, const char *end)
{
    std::string pattern;
    for (int i = 0; i < times; i++)
        pattern += piece;
    return pattern + end;
}

} // namespace

int main()
{
    for (int length : {10000, 100000}) {
        Time("30 stars", Repeat("*", 30, ""), length);
        Time("30 stars, then b", Repeat("*", 30, "b"), length);
        Time("(*a) x 30, then *b", Repeat("*a", 30, "*b"), length);
        Time("(\\<a>) x 30, then b", Repeat("\\<a>", 30, "b"), length);
        Time("(*\\|b|) x 30, then c", Repeat("*\\|b|", 30, "c"), length);
        Time("(*a\\.) x 30, then *b", Repeat("*a\\.", 30, "*b"), length);
    }
    return 0;
}
