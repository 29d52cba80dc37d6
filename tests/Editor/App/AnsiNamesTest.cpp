// Names in UTF-16 and the 8-bit code page: a letter the code page lacks
// never turns into its look-alike, and the command line's arguments are
// told from the ones the system changed.
#include "Editor/App/AnsiNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the system's own conversion makes of the text: look-alikes allowed.
std::string SystemAnsi(const std::wstring &text)
{
    char bytes[256] = "";
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes,
                                           sizeof bytes, nullptr, nullptr);
    return std::string(bytes, length > 0 ? length : 0);
}

// An argument vector over copies of the words.
struct Args {
    explicit Args(std::vector<std::string> words) : storage(std::move(words))
    {
        for (std::string &word : storage)
            argv.push_back(&word[0]);
    }
    int argc() const { return static_cast<int>(argv.size()); }
    std::vector<std::string> storage;
    std::vector<char *> argv;
};

} // namespace

TEST(AnsiName, LettersTheCodePageLacksBecomeQuestionMarksNotLookAlikes)
{
    struct Case {
        std::wstring wide;
        std::string ansi;
        bool exact;
        std::string lookAlike; // the system's conversion, where it differs
    } cases[] = {
        {L"C:\\Texte\\Gr\u00FC\u00DFe \u20AC.txt", "C:\\Texte\\Gr\xFC\xDF" "e \x80.txt", true, ""},
        {L"a\u03A9b.txt", "a?b.txt", false, "aOb.txt"},
        {L"a\u03B1b.txt", "a?b.txt", false, "aab.txt"},
        {L"a\u0141b.txt", "a?b.txt", false, "aLb.txt"},
        {L"\u4E2D\U0001D11E.txt", "???.txt", false, ""},
        {L"", "", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ansi);
        std::string ansi = "old";
        EXPECT_EQ(AfxAnsiNameFromWide(c.wide.c_str(), static_cast<int>(c.wide.size()), ansi), c.exact);
        EXPECT_EQ(ansi, c.ansi);
        // The system's conversion does make the look-alike: what the test
        // guards against is real.
        if (!c.lookAlike.empty()) {
            EXPECT_EQ(SystemAnsi(c.wide), c.lookAlike);
        }
    }
}

TEST(StartArguments, EachArgumentIsComparedWithTheWideOne)
{
    // The 8-bit command line as the system makes it, split by the runtime.
    Args args({"Editor.exe", "-J:1", "Z:\\d\\aOb.txt", "Z:\\d\\Gr\xFC\xDF" "e.txt"});
    const StartArguments given(args.argc(), args.argv.data(), "Editor.exe -J:1 Z:\\d\\aOb.txt \"Z:\\d\\Gr\xFC\xDF" "e.txt\"",
                               L"Editor.exe -J:1 Z:\\d\\a\u03A9b.txt \"Z:\\d\\Gr\u00FC\u00DFe.txt\"");
    EXPECT_TRUE(given.Exact(1, 1));
    EXPECT_FALSE(given.Exact(2, 2));
    EXPECT_EQ(given.Shown(2, 2), "Z:\\d\\a?b.txt");
    EXPECT_TRUE(given.Exact(3, 3));
    EXPECT_EQ(given.Shown(3, 3), "Z:\\d\\Gr\xFC\xDF" "e.txt");
    // A name joined from several arguments is exact only when each is.
    EXPECT_FALSE(given.Exact(2, 3));
    EXPECT_EQ(given.Shown(2, 3), "Z:\\d\\a?b.txt Z:\\d\\Gr\xFC\xDF" "e.txt");
    EXPECT_FALSE(given.Exact(3, 4)) << "beyond the arguments";
}

TEST(StartArguments, ALineThatComesThroughWholeChangedNothing)
{
    // However the two are split: the runtime's split is taken as it is.
    Args args({"Editor.exe", "a\"b", "c"});
    const StartArguments given(args.argc(), args.argv.data(), "Editor.exe a\"\"b c \"\"",
                               L"Editor.exe a\"\"b c \"\"");
    EXPECT_TRUE(given.Exact(1, 2));
}

TEST(StartArguments, AnotherSplitOfTheWideLineLeavesNoArgumentExact)
{
    // A fullwidth quotation mark, which the system's conversion makes an
    // ASCII quote: the 8-bit line holds one argument where the wide one
    // holds two.
    Args args({"Editor.exe", "a\xFC b.txt"});
    const StartArguments given(args.argc(), args.argv.data(), "Editor.exe \"a\xFC b.txt\"",
                               L"Editor.exe \uFF02a\u00FC b.txt\uFF02");
    EXPECT_FALSE(given.Exact(1, 1));
    EXPECT_EQ(given.Shown(1, 1), "?a\xFC b.txt?");
}
