// The C and C++ scanner on code written the way large libraries write it:
// macros without ';', annotations after parameter lists, templates and
// parenthesised names, and resumed scans of such code after edits.
#include "tests/Scan/ResumedScan.h"
#include "tests/Scan/ScanHarness.h"

#include <gtest/gtest.h>

using namespace scantest;

TEST(CScannerRealCode, MacrosAnnotationsTemplatesAndNames)
{
    const struct {
        std::vector<std::string> lines;
        std::vector<Section> sections;
    } cases[] = {
        // A macro call without ';' ends at a keyword that begins a declaration.
        {{"SUPPRESS(4251 4275)", "namespace testing {", "void Run();", "}"}, {{"Run", 2}}},
        {{"SUPPRESS(1) class Shown {", "void Draw();", "};"}, {{"Shown", 0}, {"Shown::Draw", 1}}},
        {{"EXPORT_BEGIN(x)", "extern \"C\" {", "int api(void);", "}"}, {{"api", 2}}},
        {{"SUPPRESS(4996)", "typedef int Handle;", "template <class T> T f(T);"}, {{"f", 2}}},
        // Old-style parameter declarations of tagged types are no macro end.
        {{"int area(p)", "    struct point *p;", "{", "}"}, {{"area", 0}}},
        {{"area(p)", "    struct point *p;", "{", "}", "void after();"}, {{"area", 0}, {"after", 4}}},
        // Annotations and exception specifications after the parameters.
        {{"class View {", "  void Draw() LOCKS_EXCLUDED(mu_) {", "    int a = f(1);", "  }",
          "  void Next();", "};", "void Free();"},
         {{"View", 0}, {"View::Draw", 1}, {"View::Next", 4}, {"Free", 6}}},
        {{"void swap(Buffer &) noexcept(true) {", "  Use(1);", "}", "void after();"},
         {{"swap", 0}, {"after", 3}}},
        {{"class B {", "  B(B &&other) noexcept(false);", "  void Lock()", "      EXCLUSIVE(mu_);",
          "};"},
         {{"B", 0}, {"B::B", 1}, {"B::Lock", 2}}},
        {{"void Log() throw() {", "}", "void Old() __attribute__((deprecated));"},
         {{"Log", 0}, {"Old", 2}}},
        // Still macro calls: a bare name and a call after its arguments.
        {{"IMPLEMENT_DYNAMIC(CView, CWnd) BEGIN_X(y)", "void h();"}, {{"h", 1}}},
        // ... but not a struct's constructor with an annotation after it.
        {{"template <class T> struct Iter<T *> {", "  Iter() NOEXCEPT : node() { }",
          "  REGISTER(Iter) DECLARE(x)", "};"},
         {{"Iter<T*>", 0}, {"Iter<T*>::Iter", 1}}},
        // Templates: class and struct bodies, defaults with '=' and '('.
        {{"template <typename T = int, int N = (2 > 1)>", "class Box : public Base<T> {",
          "  T Get() const;", "};"},
         {{"Box", 0}, {"Box::Get", 2}}},
        {{"template <class T> struct Pair { T First(); };"}, {{"Pair", 0}, {"Pair::First", 0}}},
        {{"template <> class Hash<int> { void Of(int); };"}, {{"Hash<int>", 0}, {"Hash<int>::Of", 0}}},
        {{"template <class T, class U = T>", "U Convert(T value);"}, {{"Convert", 0}}},
        {{"template <class T> bool Box<T>::Empty() const { return true; }"}, {{"Box<T>::Empty", 0}}},
        {{"template <> std::string Name<Color>(Color c);"}, {{"Name<Color>", 0}}},
        {{"template <class T> bool operator<(T a, T b);"}, {{"operator<", 0}}},
        // An alias, a variable template or a concept ends at ';' only, so a
        // ',' among its template arguments ends nothing.
        {{"template <class T> using Map = std::map<T, int>;", "template <class T>",
          "constexpr bool same = is_same<T, int>::value;", "void after();"},
         {{"after", 3}}},
        {{"template <class F> constexpr decltype(auto) apply(F f) { return f(); }"}, {{"apply", 0}}},
        {{"class Opt {", "  constexpr explicit(!is_convertible_v<U, T>) Opt(U &&u);", "};"},
         {{"Opt", 0}, {"Opt::Opt", 1}}},
        {{"template <class T> enable_if_t<is_void<T>(), int> f(T);", "bool operator<(A, B);"},
         {{"f", 0}, {"operator<", 1}}},
        {{"struct Less { bool operator()(int a, int b) const; };"}, {{"Less", 0}, {"Less::operator()", 0}}},
        {{"class Leaf final : public Node { void Visit(); };"}, {{"Leaf", 0}, {"Leaf::Visit", 0}}},
        // Parenthesised names, and function pointers beside them.
        {{"int (max)(int a, int b);", "static T (min)", "    (T a, T b) { return a; }"},
         {{"max", 0}, {"min", 1}}},
        {{"class Limits { int (lowest)() const; };"}, {{"Limits", 0}, {"Limits::lowest", 0}}},
        {{"void (*handler)(int);", "int (name)(void);"}, {{"name", 1}}},
        // Attributes in double brackets.
        {{"[[nodiscard]] int Checked(int value);"}, {{"Checked", 0}}},
        {{"class [[deprecated(\"old\")]] Queue {", "  void Put(int);", "};"},
         {{"Queue", 0}, {"Queue::Put", 1}}},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(ListText("ScanProcC", entry.lines), entry.sections) << entry.lines[0];
}

// A macro call whose arguments are longer than a statement text keeps
// ('TABLE(' over thousands of rows, calls or braced rows) still ends at the
// declaration after it, wherever the bound falls among the rows.
TEST(CScannerRealCode, MacroArgumentsLongerThanAStatementText)
{
    std::string (*const shapes[])(int row) = {
        [](int row) { return "    ROW(" + std::to_string(row) + ", \"name\")"; },
        [](int row) { return "    {" + std::to_string(row) + ", \"name\"},"; },
    };
    for (const auto shape : shapes) {
        for (int rows : {1600, 2729, 2730, 2731, 2732, 6000}) {
            std::vector<std::string> lines = {"TABLE("};
            for (int row = 0; row < rows; ++row)
                lines.push_back(shape(row));
            lines.push_back(")");
            lines.push_back("void After(int a)");
            lines.push_back("{");
            lines.push_back("}");
            EXPECT_EQ(ListText("ScanProcC", lines), (std::vector<Section>{{"After", rows + 2}}))
                << shape(0) << " " << rows << " rows";
        }
    }
}

// Specialisation heads whose template arguments run past a statement
// text's bound ('T0, T1, ...' thousands of them): the braces among them ('{}, ',
// or initializers inside parentheses) stay in the head, the class body after
// the closing '>' ends it, though no ';' follows ('{ void m(); }'), the
// class is named from before its arguments, and the declarations after it
// are listed.
TEST(CScannerRealCode, SpecialisationHeadsLongerThanAStatementText)
{
    const struct {
        const char *head;
        std::string (*argument)(int i);
    } cases[] = {
        {"template <> struct Big<", [](int) { return std::string("{}, "); }},
        {"template <class T> struct Big<T, ", [](int) { return std::string("decltype(f({}, {x})), {}, "); }},
        {"template <> struct Big<", [](int i) { return "T" + std::to_string(i) + ", "; }},
    };
    for (const auto &shape : cases) {
        std::string head = shape.head;
        for (int argument = 0; argument < 4000; ++argument)
            head += shape.argument(argument);
        const std::vector<std::string> lines = {head + "int> { void m(); }", "int after1() { return 1; }",
                                                "struct After2 { };", "void after3() { }"};
        EXPECT_EQ(ListText("ScanProcC", lines), (std::vector<Section>{{"Big<...>", 0},
                                                                       {"Big<...>::m", 0},
                                                                       {"after1", 1},
                                                                       {"After2", 2},
                                                                       {"after3", 3}}))
            << shape.argument(0);
    }
}

// A look-ahead that decides a statement and is then taken back must keep a
// later resumed scan from starting inside it.
TEST(CScannerRealCode, ResumedAfterReadAheadEqualsFresh)
{
    const struct {
        std::vector<std::string> lines;
        int changedLine;
        std::string newText;
        std::vector<Section> sections;
    } cases[] = {
        {{"int Area(int w, int h)", "/* computes */", "MUST_USE(result);"},
         2,
         "{ return w * h; }",
         {{"Area", 0}}},
        {{"SUPPRESS(4251)", "/* next */", "namespace x {", "void Run();", "}"},
         2,
         "int Field;",
         {{"SUPPRESS", 0}, {"Run", 3}}},
        {{"BEGIN_X(a)", "// note", "", "OTHER(b);", "void after();"},
         3,
         "{ }",
         {{"BEGIN_X", 0}, {"after", 4}}},
        // What follows a macro's arguments decides whether the macro is
        // dropped, passed over or listed.
        {{"PRAGMA_MSVC(warning(disable : 4702))", "// next", "int x;"},
         2,
         "static void helper(void) {}",
         {{"helper", 2}}},
        {{"static void NORETURN PRINTF_STYLE(1,2)", "/* note */", "die(const char *format, ...)", "{ }"},
         2,
         "die2(int a)",
         {{"die2", 0}}},
        {{"class VIS(\"default\")", "  (int a);", "  void f();", "};"},
         1,
         "  parse_error : public Base {",
         {{"parse_error", 0}, {"parse_error::f", 2}}},
        // Whether braces in a parameter list hold a default argument.
        {{"class C {", "  C(locale_ref loc = {}", "  int b;", "  void g();", "};"},
         2,
         "  ) : out_(loc) {}",
         {{"C", 0}, {"C::C", 1}, {"C::g", 3}}},
    };
    for (const auto &entry : cases) {
        ScanText text(entry.lines);
        ScanSession session("ScanProcC", text);
        session.Attach();
        session.List(0);
        text.SetLine(entry.changedLine, entry.newText);
        ExpectResumedEqualsFresh(session, "ScanProcC", text, entry.changedLine, entry.lines[0]);
        ScanSession fresh("ScanProcC", text);
        fresh.Attach();
        EXPECT_EQ(fresh.List(0), entry.sections) << entry.lines[0];
    }
}

// Thousands of seeded random edits of real-looking fixtures: lines of the
// fixture itself and lines that make the parser read ahead.
TEST(CScannerRealCode, RandomEditsOfFixturesResumeLikeFresh)
{
    const std::vector<std::string> readAhead = {
        "SUPPRESS(4251 4275)", "namespace testing {", "}", "{", "};", "MUST_USE(result);",
        "{ return w * h; }", "void Draw() LOCKS_EXCLUDED(mu_)", "    LOCKS_EXCLUDED(mu_);",
        "noexcept(true) {", "template <typename T, typename A = Alloc<T>>", "class X final {",
        "int (name)", "    (int a);", "/* note */", "#if 0", "#else", "#endif", "", "public:",
        "extern \"C\" {", "int Area(int w,", "IMPLEMENT(a, b)", "(", ")", "\"",
        "BEGIN_NS", "LIB_VISIBILITY(default)", "requires C<D>", "requires (N > 1) &&",
        "inline namespace v2 {", "class Fn<R(A...)> {", "DEPRECATED(\"x\")", "operator",
        "static_assert(sizeof(int) == 4);", "[[gnu::may_alias]]", "template <class T>",
        "__pragma(warning(disable : 4996))", "M(a : b)", "static void ATTR(1,2)",
        "class VIS(\"default\")", "    locale_ref loc = {})", "auto j = R\"(", ")\";", "u8R\"x(",
        ")x\"", "void f() try {", "} catch (...) {", "struct S<T, void_t<decltype(f({}))>> {",
        "export {", "export namespace m {", "_EXPORT_STD template <class T>", "iterator", "#if X",
        "  insert(const_iterator pos)", "mp_if_c<mp_size<L>::value >= 1025, F> f(F && f)",
        "  explicit operator enable_if_t<A<V> == B, E>() const {",
    };
    const char *const fixtures[] = {
        "annotated.cpp",     "sample.cpp",           "sample.c",         "namespace-annotation.cpp",
        "macro-line.cpp",    "template-heads.cpp",   "inline-namespace.cpp", "requires.cpp",
        "attributes.cpp",    "operators.cpp",        "annotation-macro.cpp", "static-assert.cpp",
        "long-name.cpp",     "pragma-line.cpp",      "attribute-macro-args.c", "class-macro.cpp",
        "raw-strings.cpp",   "function-try-blocks.cpp", "template-argument-lists.cpp",
        "template-head-initializers.cpp", "template-head-comparisons.cpp", "word-before-directive.cpp",
        "export-declarations.cpp", "conversion-operator-comparisons.cpp",
        "greater-equal-in-template-arguments.cpp", "return-type-before-conditional.cpp",
        "operator-in-decltype.cpp",
    };
    unsigned seed = 4044;
    for (const char *fixture : fixtures) {
        std::vector<std::string> lines = FixtureLines(fixture);
        std::vector<std::string> replacements = readAhead;
        replacements.insert(replacements.end(), lines.begin(), lines.end());
        ScanText text(lines);
        ExpectRandomEditsResumeLikeFresh("ScanProcC", text, replacements, seed++, 2000);
        ASSERT_FALSE(HasFailure()) << fixture;
    }
}
