// The texts of a tool step: placeholder values of a path, the expansion of
// parameter and stream texts, the split into arguments that keeps every
// value whole, and the working directory.
#include "Editor/Tools/ToolText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const ToolPlaceholders kMain = ToolPlaceholders_FromPath("C:\\Src\\main.cpp");

std::string Expanded(const char *text, unsigned flags = 0)
{
    std::string out;
    EXPECT_TRUE(ToolText_Expand(text, kMain, flags, out)) << text;
    return out;
}

std::vector<std::string> Args(const char *text, const ToolPlaceholders &values)
{
    std::vector<std::string> args;
    EXPECT_TRUE(ToolArgs_Expand(text, values, 32, args)) << text;
    return args;
}

class ToolText : public ::testing::Test {
protected:
    void SetUp() override { SetEnvironmentVariableA("QW_TOOL_T", "abc"); }
    void TearDown() override { SetEnvironmentVariableA("QW_TOOL_T", nullptr); }
};

} // namespace

TEST_F(ToolText, PlaceholdersOfPaths)
{
    EXPECT_EQ("main.cpp", kMain.name);
    EXPECT_EQ("main", kMain.base);
    EXPECT_EQ("cpp", kMain.extension);
    EXPECT_EQ("C:\\Src\\", kMain.dir);
    EXPECT_EQ("C:\\Src", kMain.dirNoSeparator);
    ToolPlaceholders plain = ToolPlaceholders_FromPath("D:/work/Makefile");
    EXPECT_EQ("Makefile", plain.base);
    EXPECT_EQ("", plain.extension);
    EXPECT_EQ("D:/work/", plain.dir);
    ToolPlaceholders none = ToolPlaceholders_FromPath("");
    EXPECT_EQ("", none.name);
    EXPECT_EQ("", none.dirNoSeparator);
}

TEST_F(ToolText, ExpandsCodesAndLeavesOtherPercentSigns)
{
    struct Case {
        const char *text;
        const char *result;
    } cases[] = {
        {"-o %b.obj %p", "-o main.obj C:\\Src\\main.cpp"},
        {"%f %e %d|%D", "main.cpp cpp C:\\Src\\|C:\\Src"},
        {"%x", "%x"},
        {"100%", "100%"},
        {"%%", "%"},
        {"%%p", "%p"},           // the value is not read again
        {"%-x", "%-x"},
        {"%(QW_TOOL_T)", "\"abc\""},
        {"%-(QW_TOOL_T)", "abc"},
        {"%(QW_TOOL_UNSET)", "\"\""},
        {"%-(QW_TOOL_UNSET)", ""},
        {"%(QW_TOOL_T", "\"abc\""}, // the name runs to the end
        {"a\\tb", "a\\tb"},      // escapes only in stream texts
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, Expanded(c.text)) << c.text;
    EXPECT_EQ("a\tb\nmain.cpp\x41", Expanded("a\\tb\\n%f\\x41", TOOL_EXPAND_ESCAPES));
}

// A text that does not fit is refused with what the run's box says about
// it: how long it would be, with every value that would no longer fit
// counted, the variable whose value is too long, or how many arguments.
TEST_F(ToolText, RefusesWhatDoesNotFitAndSaysWhy)
{
    std::string out;
    const std::string full(TOOL_EXPANDED_MAX - 8, 'x');
    EXPECT_TRUE(ToolText_Expand((full + "%f").c_str(), kMain, 0, out));
    // The value would overrun the limit: the text is not used cut.
    ToolExpandResult result = ToolText_Expand((full + "a%f%f").c_str(), kMain, 0, out);
    EXPECT_EQ(TOOL_EXPAND_TOO_LONG, result.fault);
    EXPECT_EQ(full.size() + 17, result.length);
    EXPECT_EQ("Der Out-Stream ist mit den Werten der Platzhalter 1032 Zeichen lang; ein Schritt nimmt höchstens 1023.",
              ToolExpand_Refusal(result, TOOL_TEXT_STREAM));
    SetEnvironmentVariableA("QW_TOOL_LONG", std::string(TOOL_ENV_VALUE_MAX + 1, 'v').c_str());
    result = ToolText_Expand("%(QW_TOOL_T) %(QW_TOOL_LONG)", kMain, 0, out);
    EXPECT_EQ(TOOL_EXPAND_ENV_TOO_LONG, result.fault);
    EXPECT_EQ("QW_TOOL_LONG", result.name);
    std::vector<std::string> args;
    EXPECT_EQ("Die Umgebungsvariable QW_TOOL_LONG ist länger als 254 Zeichen.",
              ToolExpand_Refusal(ToolArgs_Expand("a %-(QW_TOOL_LONG) b", kMain, 32, args), TOOL_TEXT_PARAMETERS));
    SetEnvironmentVariableA("QW_TOOL_LONG", nullptr);
    // Arguments count as joined by a blank, to the end of the text.
    result = ToolArgs_Expand((full + " %f " + std::string(9000, 'y')).c_str(), kMain, 32, args);
    EXPECT_EQ(TOOL_EXPAND_TOO_LONG, result.fault);
    EXPECT_EQ(full.size() + 1 + 8 + 1 + 9000, result.length);
    EXPECT_TRUE(args.empty());
    EXPECT_EQ("Die Parameter sind mit den Werten der Platzhalter 10025 Zeichen lang; ein Schritt nimmt höchstens 1023.",
              ToolExpand_Refusal(result, TOOL_TEXT_PARAMETERS));
    result = ToolArgs_Expand("a b c", kMain, 2, args);
    EXPECT_EQ(TOOL_EXPAND_TOO_MANY_ARGS, result.fault);
    EXPECT_EQ("Die Parameter ergeben 3 Argumente; ein Programm erhält höchstens 2.",
              ToolExpand_Refusal(result, TOOL_TEXT_PARAMETERS));
}

// Arguments are UTF-8: the path's values come over from the code page,
// an environment value keeps the characters the code page lacks, and the
// limit counts characters, as many as a text of the code page holds.
TEST_F(ToolText, ArgumentsAreUtf8WithEveryCharacter)
{
    const ToolPlaceholders values = ToolPlaceholders_InUtf8(ToolPlaceholders_FromPath("C:\\Gr\xFC\xDF" "e\\\xC4.cpp"));
    EXPECT_EQ(u8"\u00C4.cpp", values.name);
    EXPECT_EQ(u8"C:\\Gr\u00FC\u00DFe", values.dirNoSeparator);
    SetEnvironmentVariableW(L"QW_TOOL_W", L"\u0141\u00F3d\u017A \U0001F600");
    const std::vector<std::string> expected = {u8"\u03A9", u8"\u0141\u00F3d\u017A \U0001F600", u8"-o\u00C4.obj"};
    EXPECT_EQ(expected, Args(u8"\u03A9 %(QW_TOOL_W) -o%b.obj", values));
    SetEnvironmentVariableW(L"QW_TOOL_W", nullptr);

    std::vector<std::string> args;
    std::string full;
    for (int i = 0; i < TOOL_EXPANDED_MAX; ++i)
        full += u8"\u00E4";
    EXPECT_TRUE(ToolArgs_Expand(full.c_str(), values, 32, args));
    EXPECT_FALSE(ToolArgs_Expand((full + "x").c_str(), values, 32, args));
}

// File names that a split at blanks or a command interpreter would take
// apart stay one argument each, wherever their placeholder stands.
TEST_F(ToolText, ValuesStayInsideTheirArgument)
{
    const char *names[] = {
        "C:\\My Files\\x -o C:\\t .c", "C:\\a\\say \"hi\".txt", "C:\\a\\b & calc.txt",
        "C:\\a\\%PATH%.txt",          "C:\\a\\^x^.txt",         "C:\\a\\x\" & del y \".txt",
    };
    for (const char *name : names) {
        ToolPlaceholders values = ToolPlaceholders_FromPath(name);
        std::vector<std::string> expected = {"-o", values.base + ".obj", name};
        EXPECT_EQ(expected, Args("-o %b.obj %p", values)) << name;
        expected = {name, "/x"};
        EXPECT_EQ(expected, Args("\"%p\" /x", values)) << name;
        expected = {"-I" + values.dirNoSeparator};
        EXPECT_EQ(expected, Args("-I%D", values)) << name;
    }
}

TEST_F(ToolText, SplitsTheTemplateNotTheValues)
{
    struct Case {
        const char *text;
        std::vector<std::string> args;
    } cases[] = {
        {"\"C:\\My Files\\a b.txt\" /x", {"C:\\My Files\\a b.txt", "/x"}},
        {"readme.txt", {"readme.txt"}},
        {"  a\t\"b c\"d  ", {"a", "b c", "d"}},
        {"\"\" %(QW_TOOL_UNSET) x", {"x"}}, // empty pieces add nothing
        {"%(QW_TOOL_T) %-(QW_TOOL_T)", {"abc", "abc"}},
        {"\"%f %(QW_TOOL_T)\"", {"main.cpp abc"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.args, Args(c.text, kMain)) << c.text;
}

TEST_F(ToolText, DirectoryTakesOnlyALeadingDirectoryCode)
{
    EXPECT_EQ("C:\\Src\\out", ToolDir_Expand("%D\\out", kMain));
    EXPECT_EQ("C:\\Src\\out", ToolDir_Expand("%dout", kMain));
    EXPECT_EQ("x\\%p", ToolDir_Expand("x\\%p", kMain));
    EXPECT_EQ("%p", ToolDir_Expand("%p", kMain));
    const std::string longDir = "%D" + std::string(250, 'z');
    EXPECT_EQ(longDir, ToolDir_Expand(longDir.c_str(), kMain));
}
