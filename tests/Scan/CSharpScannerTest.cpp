// The C# scanner: methods with a body, directly in classes at file level or
// in namespaces.
#include "tests/Scan/FixtureSections.h"

#include <gtest/gtest.h>

using namespace scantest;

// The expected entries are read from the .expected file, the text from the fixture itself. List()
// without an argument also passes 0 as the first changed line, so both scans ask for the same
// thing; on one attached session the second differs if the first leaves parse state behind.
TEST(CSharpScanner, EveryScanParsesTheWholeTextAnew)
{
    FixtureSections expected;
    std::string error;
    ASSERT_TRUE(ReadFixtureSections("sample.cs", expected, error)) << error;
    ScanText text(FixtureLines("sample.cs"));
    ScanSession session(expected.exportName.c_str(), text);
    session.Attach();
    EXPECT_EQ(session.List(), expected.sections);
    EXPECT_EQ(session.List(0), expected.sections) << "every scan parses the whole text anew";
}

TEST(CSharpScanner, WhatMakesAMethod)
{
    const struct {
        std::vector<std::string> lines;
        std::vector<Section> sections;
    } cases[] = {
        {{"class C { public void M(int a) { if (a > 0) { } } }"}, {{"C::M", 0}}},
        {{"class C { int P { get { return 1; } } }"}, {}},
        {{"namespace A.B { class C { void M() {} } }"}, {{"C::M", 0}}},
        {{"namespace A.", "  B { class C {", "void M() {} } }"}, {{"C::M", 2}}},
        {{"class C : Base, IList {", "  void M() {}", "}"}, {{"C::M", 1}}},
        {{"class C {", "  void M", "  () {}", "}"}, {}},
        {{"class C {", "  void M // note", "  () {}", "}"}, {{"C::M", 1}}},
        {{"\xEF\xBB\xBF" "class C {", "void M() {}", "}"}, {{"C::M", 1}}},
        {{"class C { C(int a) : base(a) { } void M() {} }"}, {{"C::M", 0}}},
        {{"class C { void M<T>(T a) {} void N() => 1; void O(); }"}, {}},
        {{"struct S { void M() {} } interface I { void M(); }"}, {}},
        {{"class C { class D { void M() {} } void N() {} }"}, {{"C::N", 0}}},
        {{"class C;", "class D { void M() {} }"}, {{"D::M", 1}}},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(ListText("ScanProcCS", entry.lines), entry.sections) << entry.lines[0];
}

// Literals and comments hide braces, whatever their quotes hold.
TEST(CSharpScanner, BracesInLiteralsAndCommentsDoNotCount)
{
    // Method N is the probe: it is listed only when the scanner is back at class level after M. In
    // the first case the C# text is "a\"{", where the escaped quote keeps the string open over the
    // brace. In the verbatim string @"C:\dir\" the last backslash escapes nothing, so the quote
    // after it closes.
    const struct {
        std::vector<std::string> lines;
        std::vector<Section> sections;
    } cases[] = {
        {{"class C { void M(){ var s = \"a\\\"{\"; } void N(){} }"}, {{"C::M", 0}, {"C::N", 0}}},
        {{"class C { void M(){ var c = '\\''; var d = '{'; } void N(){} }"},
         {{"C::M", 0}, {"C::N", 0}}},
        {{"class C { void M(){ var p = @\"C:\\dir\\\"; } void N(){} }"}, {{"C::M", 0}, {"C::N", 0}}},
        {{"class C {", "void M() { var s = @\"one {", "two \"\" }\"; }", "void N() {}", "}"},
         {{"C::M", 1}, {"C::N", 3}}},
        {{"class C {", "void M() { /* { */ }", "// }", "#region {", "void N() {}", "}"},
         {{"C::M", 1}, {"C::N", 4}}},
        {{"class C {", "void M() { var s = \"open \\", "{ close\"; }", "void N() {}", "}"},
         {{"C::M", 1}, {"C::N", 3}}},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(ListText("ScanProcCS", entry.lines), entry.sections) << entry.lines[0];
}

TEST(CSharpScanner, DeepNestingKeepsTheLevelsInStep)
{
    // With the braces of the class and of M this is 42 levels at the deepest, and N is found only
    // if each of them is closed again.
    std::string deep = "class C { void M() {" + std::string(40, '{') + std::string(40, '}') +
                       "} void N() {} }";
    EXPECT_EQ(ListText("ScanProcCS", {deep}), (std::vector<Section>{{"C::M", 0}, {"C::N", 0}}));

    std::string longName(250, 'N');
    EXPECT_EQ(ListText("ScanProcCS", {"class " + longName + " { void M() {} }", "class C { void M() {} }"}),
              (std::vector<Section>{{"C::M", 1}}))
        << "a class name that does not fit the name buffer is no class";
}
