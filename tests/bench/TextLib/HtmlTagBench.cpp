// Scanning HTML text of 1 MB and 10 MB: the tag search, the element end of
// a nested element, the attribute reader over every link, and the decoder
// that strips tags.  Equal nanoseconds per byte at both sizes show linear
// time.  Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "TextLib/HtmlTag.h"
#include "TextLib/WebText.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// A page body of nested rows with quoted values, comments and entities.
std::string MakePage(size_t bytes)
{
    std::string page = "<html><body>\n";
    for (int row = 0; page.size() < bytes; ++row) {
        page += "<div class=\"row\" data-n=";
        page += std::to_string(row);
        page += "><a href=\"page.html?x=1&amp;y=2\" title='a > b'>Link &auml;</a>"
                "<!-- <div> in a comment --><div><br/>text</div></div>\n";
    }
    page += "</body></html>\n";
    return page;
}

void Report(const char *what, size_t bytes, double seconds, long result)
{
    printf("%-34s %6.1f MB  %7.2f ms  %6.2f ns/byte  (%ld)\n", what, bytes / 1048576.0,
           seconds * 1000, seconds * 1e9 / double(bytes), result);
}

void Measure(size_t bytes)
{
    const std::string page = MakePage(bytes);
    const int n = int(page.size());

    LARGE_INTEGER start = BenchNow();
    int tagEnd = 0;
    long result = Html_FindTagA(page.data(), n, "span", &tagEnd, nullptr, 0);
    Report("find an absent tag", page.size(), SecondsSince(start), result);

    start = BenchNow();
    int elementEnd = 0;
    Html_FindTagA(page.data(), n, "body", &tagEnd, &elementEnd, HTMLTAG_NESTED);
    Report("end of <body> with nesting", page.size(), SecondsSince(start), elementEnd);

    start = BenchNow();
    long links = 0;
    char href[64];
    for (int pos = 0;;) {
        const int at = Html_FindTagA(page.data() + pos, n - pos, "a", &tagEnd, nullptr, 0);
        if (at < 0)
            break;
        links += Html_GetAttributeA(page.data() + pos + at, tagEnd - at, href, sizeof href, "href") > 0;
        pos += tagEnd;
    }
    Report("every link and its href", page.size(), SecondsSince(start), links);

    std::vector<char> text(page.size() + 1);
    start = BenchNow();
    result = Web_DecodeA(page.data(), n, text.data(), int(text.size()),
                         WEBDEC_STRIP_TAGS | WEBDEC_REFERENCES | WEBDEC_UTF8, nullptr);
    Report("decode with tags stripped", page.size(), SecondsSince(start), result);
}

} // namespace

int main()
{
    Measure(1 << 20);
    Measure(10 << 20);
    return 0;
}
