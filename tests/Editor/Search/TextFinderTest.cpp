// Finding in the lines of a store: a table of text x search x options x
// start -> match, covering direction, wrapping, case, whole words and
// patterns.
#include "Editor/Search/TextFinder.h"

#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxScheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const unsigned CASE = VIEWOPT_FIND_IGNORE_CASE;
const unsigned BACK = VIEWOPT_FIND_BACKWARDS;
const unsigned WRAP = VIEWOPT_FIND_WHOLE_TEXT;
const unsigned WORDS = VIEWOPT_FIND_WHOLE_WORDS;
const unsigned PAT = VIEWOPT_FIND_PATTERNS;

struct Found {
    int line, start, end; // line -1: nothing found
};

class Finder : public ::testing::Test {
protected:
    void SetUp() override { scheme.Reset(); }
    Found Find(const char *text, const char *search, unsigned options, TextPos from)
    {
        CLineStore store(4096, LINE_COUNT_MAX);
        int caretLine = 0;
        store.InsertText(text, 0, 0, TEXT_UTF8, (int)strlen(text), caretLine);
        CTextFinder finder;
        if (!finder.Prepare(search, (int)strlen(search), options,
                            PatternTables{scheme.ClassTable(), scheme.UpperTable()}))
            return Found{-2, 0, 0};
        TextMatch match = {};
        if (!finder.Find(store, from, match))
            return Found{-1, 0, 0};
        return Found{match.line, match.start, match.end};
    }
    CSyntaxScheme scheme;
};

TEST_F(Finder, TableOfTextsSearchesAndOptions)
{
    const char *two = "one two\r\ntwo one";
    struct Case {
        const char *text;
        const char *search;
        unsigned options;
        TextPos from;
        Found expected;
    } cases[] = {
        {two, "two", 0, {0, 0}, {0, 4, 7}},
        {two, "two", 0, {0, 4}, {0, 4, 7}},           // a match at the start position counts
        {two, "two", 0, {0, 5}, {1, 0, 3}},
        {two, "one", 0, {1, 5}, {-1, 0, 0}},          // no wrap
        {two, "one", WRAP, {1, 5}, {0, 0, 3}},
        {two, "one", WRAP, {0, 1}, {1, 4, 7}},
        {"one", "one", WRAP, {0, 1}, {0, 0, 3}},      // wraps once back to before the start
        {"one", "ne", BACK | WRAP, {0, 1}, {0, 1, 3}}, // wraps back up to the start position
        {two, "two", BACK, {1, 3}, {1, 0, 3}},        // backwards: starts before the position
        {two, "two", BACK, {1, 0}, {0, 4, 7}},
        {two, "two", BACK, {0, 4}, {-1, 0, 0}},
        {two, "two", BACK | WRAP, {0, 4}, {1, 0, 3}},
        {two, "one", BACK, {5, 0}, {1, 4, 7}},        // from past the last line
        {"Abc aBC", "abc", 0, {0, 0}, {-1, 0, 0}},
        {"Abc aBC", "ABC", CASE, {0, 1}, {0, 4, 7}},
        {"\xc3\x84x \xc3\x84X", "\xc3\x84x", CASE, {0, 1}, {0, 4, 7}}, // offsets in UTF-8 bytes
        {"print int", "int", WORDS, {0, 0}, {0, 6, 9}},
        {"int2 int", "int", WORDS, {0, 0}, {0, 5, 8}},
        {"a.b", ".", 0, {0, 0}, {0, 1, 2}},
        {"foo123bar", "foo*bar", PAT, {0, 0}, {0, 0, 9}},
        {"x integer int", "\\gint\\f", PAT, {0, 0}, {0, 10, 13}},
        {"ab abc", "ab*", PAT | WORDS, {0, 0}, {0, 0, 2}},  // whole words end the pattern at a word end
        {"xab ab", "*b", PAT, {0, 0}, {0, 0, 3}},           // a leading star only at word starts
        {"xab ab", "*b", PAT, {0, 1}, {0, 4, 6}},
        {"bb cc", "*", PAT, {0, 1}, {0, 3, 5}},             // stars alone too, from inside a word
        {"bb cc", "**", PAT, {0, 1}, {0, 3, 5}},
        {"bb cc", "*?", PAT, {0, 1}, {0, 3, 4}},
        {"\r\nab", "*", PAT, {0, 0}, {1, 0, 2}},            // no empty match on an empty line
        {"bb", "*", PAT | BACK, {0, 2}, {0, 1, 2}},         // backwards the rule does not hold
        {"line\r\nnext", "\\a\\w", PAT, {0, 1}, {1, 0, 4}},
        {"a;x ab x", "a\\|;|x", PAT, {0, 0}, {0, 4, 8}},   // the run passes over what is not in the set
        {"a b", "\\e", PAT, {0, 0}, {0, 3, 3}},             // an empty match at the line end
        {"abc", "\\[x", PAT, {0, 0}, {-2, 0, 0}},           // malformed: nothing is searched
        {"abc", "", 0, {0, 0}, {-2, 0, 0}},
    };
    for (const Case &c : cases) {
        const Found f = Find(c.text, c.search, c.options, c.from);
        EXPECT_EQ(c.expected.line, f.line) << c.search << " in " << c.text << " options " << c.options;
        if (c.expected.line >= 0 && f.line == c.expected.line) {
            EXPECT_EQ(c.expected.start, f.start) << c.search << " in " << c.text;
            EXPECT_EQ(c.expected.end, f.end) << c.search << " in " << c.text;
        }
    }
}

TEST_F(Finder, AWordAtTheEndOfManyLinesIsFound)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit\r\n";
    text += "the Needle";
    EXPECT_EQ(20000, Find(text.c_str(), "needle", CASE, TextPos{0, 0}).line);
    EXPECT_EQ(-1, Find(text.c_str(), "needle", 0, TextPos{0, 0}).line);
}

} // namespace
