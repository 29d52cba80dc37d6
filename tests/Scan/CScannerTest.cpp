// The C and C++ scanner: classes and function heads, and the incremental
// parse that resumes before the first changed line.
#include "Scan/ScanC.h"
#include "tests/Scan/ResumedScan.h"
#include "tests/Scan/ScanHarness.h"

#include <gtest/gtest.h>

using namespace scantest;

TEST(CScanner, DeclarationsAreNormalised)
{
    CStringChain entries(4), declarations(4);
    ScanText text({"inline unsigned  long *", " Foo ( int a ) // note", "{", "}",
                   "__declspec(dllexport) int /* c */ Bar(const char *s, ...);",
                   "void Baz(const char *s = \"x(\") const;"});
    ScanLineReader reader = {nullptr, &text, &ScanText::GetLine, -1, 0};
    EXPECT_EQ(ScanCParse(&reader, 3, &entries, &declarations, nullptr, 0), 3);
    EXPECT_STREQ(declarations.GetText(0), "unsigned long*Foo(int a)");
    EXPECT_EQ(declarations.GetUserInt(0), 0);
    EXPECT_STREQ(declarations.GetText(1), "int Bar(const char*s,...)");
    EXPECT_STREQ(declarations.GetText(2), "void Baz(const char*s=\"x(\")const");
    EXPECT_STREQ(entries.GetText(2), "Baz");
    EXPECT_EQ(entries.GetUserInt(2), 2);
}

TEST(CScanner, MemberOfTheLastClassIsDeclaredWithoutIt)
{
    CStringChain entries(4), declarations(4);
    ScanText text({"class A { };", "namespace N { public:", "void A::B::f(int a);", "}"});
    ScanLineReader reader = {nullptr, &text, &ScanText::GetLine, -1, 0};
    ASSERT_EQ(ScanCParse(&reader, 3, &entries, &declarations, nullptr, 0), 2);
    EXPECT_STREQ(entries.GetText(1), "A::B::f");
    EXPECT_STREQ(declarations.GetText(entries.GetUserInt(1)), "void B::f(int a)");
}

// A struct's or union's members are public until a label says otherwise, a
// class's private.
TEST(CScanner, PublicMembersOnlyByStructAndClassDefaults)
{
    CStringChain entries(4), declarations(4);
    ScanText text({"struct S { void f(); private: void g(); };", "union U { int h(); };",
                   "class C { void i(); public: void j(); };"});
    ScanLineReader reader = {nullptr, &text, &ScanText::GetLine, -1, 0};
    ASSERT_EQ(ScanCParse(&reader, 1, &entries, &declarations, nullptr, 0), 6);
    const char *const expected[] = {"S", "S::f", "U", "U::h", "C", "C::j"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(entries.GetText(i), expected[i]) << i;
}

TEST(CScanner, WhatMakesAnEntry)
{
    const struct {
        std::vector<std::string> lines;
        std::vector<Section> sections;
    } cases[] = {
        {{"ON_COMMAND(ID_OPEN, OnOpen)"}, {}},
        {{"int x = f(1);"}, {}},
        {{"/* class X {", "void f(); */"}, {}},
        {{"namespace N {", "void f();", "}"}, {{"f", 1}}},
        {{"namespace {", "void f();", "}", "void g();"}, {{"g", 3}}},
        {{"extern \"C\" {", "void f();", "}"}, {{"f", 1}}},
        {{"extern \"C++\" {", "void f();", "}"}, {}},
        // Structs and unions are listed as classes are, with their
        // members, with or without access labels.
        {{"struct S { void g(); };"}, {{"S", 0}, {"S::g", 0}}},
        {{"struct S { private: void g(); };"}, {{"S", 0}, {"S::g", 0}}},
        {{"template <typename T, int N>", "struct FixedVector {", "public:", "FixedVector();",
          "void push(const T &t);", "};"},
         {{"FixedVector", 0}, {"FixedVector::FixedVector", 3}, {"FixedVector::push", 4}}},
        {{"union U { int i; float f; U(int v); }; int after();"}, {{"U", 0}, {"U::U", 0}, {"after", 0}}},
        // A member of a nested type is named with the innermost type that
        // holds it; after that type's body the outer one names them again.
        {{"class Outer {", "public:", "  struct Inner { void g() {} };", "  void h();", "};"},
         {{"Outer", 0}, {"Inner", 2}, {"Inner::g", 2}, {"Outer::h", 3}}},
        {{"struct A { class B { union C { void f(); }; void g(); }; void h(); };"},
         {{"A", 0}, {"B", 0}, {"C", 0}, {"C::f", 0}, {"B::g", 0}, {"A::h", 0}}},
        {{"class A { struct P { int x; }; void f(); }; void g();"}, {{"A", 0}, {"P", 0}, {"A::f", 0}, {"g", 0}}},
        // A struct without a name is passed over; a struct named in a
        // declaration or a return type opens nothing.
        {{"struct { void f(); } point;", "struct tm *now(void);", "struct S s;", "void g();"},
         {{"now", 1}, {"g", 3}}},
        // Under an access label outside any class or struct body only
        // members of the class read last, named with it, are listed.
        {{"class A { };", "public:", "void A::B::f();", "void g();"}, {{"A", 0}, {"A::B::f", 2}}},
        {{"class A { class B { }; void f(); };"}, {{"A", 0}, {"B", 0}, {"A::f", 0}}},
        {{"class Fwd;", "void f();"}, {{"f", 1}}},
        {{"typedef struct { int a, b; } Pair;", "Pair make(void);"}, {{"make", 1}}},
        {{"IMPLEMENT_DYNAMIC(CView, CWnd) BEGIN_X(y)", "void h();"}, {{"h", 1}}},
        {{"_PUBLIC_FUNCTION(void) Draw(CDC*pDC);"}, {{"Draw", 0}}},
        {{"void (*handler)(int);", "int (WINAPI *api)(void) = 0;", "void after();"},
         {{"after", 2}}},
        // Comments and line ends inside a function-pointer declarator.
        {{"void (/*cb*/*handler)(int);", "void after();"}, {{"after", 1}}},
        {{"void (*handler) // note", "    (int);", "void after();"}, {{"after", 2}}},
        {{"void (* /* a */", "  handler)", "  (int,", "   char);", "void after();"}, {{"after", 4}}},
        {{"void f(int a) {", "#if A", "  {", "#else", "  {", "#endif", "  }", "}", "void g();"},
         {{"f", 0}, {"g", 8}}},
        {{"class C {", "#if A", "  void a();", "#else", "  void b();", "#endif", "};"},
         {{"C", 0}, {"C::a", 2}, {"C::b", 4}}},
        {{"class C { int x; MACRO_LINE }", "void after();"}, {{"C", 0}, {"after", 1}}},
        {{"CVec operator+(const CVec&);"}, {{"operator+", 0}}},
        {{"bool operator<=(int);", "int operator=();"}, {{"operator<=", 0}, {"operator=", 1}}},
        {{"int a[] = { f(1), g(2) }, b = h(3, i(4));", "void k();"}, {{"k", 1}}},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(ListText("ScanProcC", entry.lines), entry.sections) << entry.lines[0];
}

namespace {

// A generated text of about a thousand lines: classes with members, free
// functions with multi-line heads, comments, directives, initialisers, and
// macro calls and annotations that the parser reads ahead over.
std::vector<std::string> GeneratedText()
{
    std::vector<std::string> lines;
    for (int i = 0; lines.size() < 1000; ++i) {
        std::string n = std::to_string(i);
        switch (i % 7) {
        case 0:
            lines.push_back("class C" + n + " : public Base");
            lines.push_back("{");
            lines.push_back("public:");
            lines.push_back("    int Get" + n + "() const { return m; }");
            lines.push_back("    void Set" + n + "(int v);");
            lines.push_back("};");
            break;
        case 1:
            lines.push_back("static unsigned long");
            lines.push_back("Compute" + n + "(int a,");
            lines.push_back("         int b)");
            lines.push_back("{");
            lines.push_back("    return a + b; /* } */");
            lines.push_back("}");
            break;
        case 2:
            lines.push_back("// comment " + n);
            lines.push_back("#define VALUE" + n + " " + n);
            lines.push_back("int table" + n + "[] = { 1, 2, 3 };");
            break;
        case 3:
            lines.push_back("namespace N" + n + " {");
            lines.push_back("void Inner" + n + "(void);");
            lines.push_back("}");
            break;
        case 5:
            lines.push_back("SUPPRESS(" + n + ")");
            lines.push_back("namespace S" + n + " {");
            lines.push_back("int Area" + n + "(int w,");
            lines.push_back("         int h)");
            lines.push_back("/* computes */");
            lines.push_back("MUST_USE(result);");
            lines.push_back("}");
            break;
        case 6:
            lines.push_back("IMPLEMENT_THING(C" + n + ", Base)");
            lines.push_back("/* next */");
            lines.push_back("BEGIN_X(y)");
            lines.push_back("void Draw" + n + "() LOCKS_EXCLUDED(mu)");
            lines.push_back("{");
            lines.push_back("}");
            lines.push_back("int (max" + n + ")");
            lines.push_back("    (int a, int b);");
            break;
        default:
            lines.push_back("void C" + std::to_string(i - 4) + "::Set" + std::to_string(i - 4) +
                            "(int v)");
            lines.push_back("{");
            lines.push_back("    m = v;");
            lines.push_back("}");
            lines.push_back("");
            break;
        }
    }
    return lines;
}

const char *const replacementLines[] = {
    "}", "{", "};", "class X {", "void Added(int a);", "/*", "*/", "int y = g(2);",
    "namespace M {", "#if 0", "#endif", "\"", "  int b)", "public:", "", "extern \"C\" {",
    "struct S {", "static int", "Fn(void)", ")", "(", "void K() { }",
    "MUST_USE(result);", "{ return w * h; }", "SUPPRESS(1)", "LOCKS_EXCLUDED(mu)",
    "template <typename T = int>", "int (name)", "    (int a);", "noexcept(true) {",
    "X(1)", "X(2, {})", "\f", "  : v{1, 2}, w([](int x) { return x; })", "FLAG(int, n, {}).On([]() {",
};

} // namespace

// After every edit, resuming from the first changed line gives the list a
// fresh parse of the whole text gives.
TEST(CScanner, IncrementalParseEqualsFullParse)
{
    ScanText text(GeneratedText());
    ScanSession incremental("ScanProcC", text);
    incremental.Attach();
    incremental.List(0);
    auto check = [&](int changedLine, const std::string &what) {
        ExpectResumedEqualsFresh(incremental, "ScanProcC", text, changedLine, what);
    };

    text.SetLine(500, "void EditedAt500();");
    check(500, "edit of line 500");
    // The second line of a three-line head.
    text.SetLine(7, "Renamed1(int a,");
    check(7, "edit inside a multi-line head");
    // A class loses its closing brace.
    text.SetLine(5, "");
    check(5, "removed '}'");
    check(text.LineCount(), "unchanged text");
    ASSERT_FALSE(HasFailure());

    ExpectRandomEditsResumeLikeFresh(
        "ScanProcC", text,
        std::vector<std::string>(std::begin(replacementLines), std::end(replacementLines)),
        27182818, 1000);
}

TEST(CScanner, ResumingReadsOnlyTheEnd)
{
    ScanText text(GeneratedText());
    ScanSession session("ScanProcC", text);
    session.Attach();
    session.List(0);
    int before = text.Reads();
    session.List(text.LineCount() - 3);
    EXPECT_LT(text.Reads() - before, 20);
}
