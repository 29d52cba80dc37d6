// The document's format: which scheme a format name gives the view (aliases,
// the ".Standard" fallback, the machine key hiding the user's), the format
// chosen from the file name on loading and saving, and a format chosen by
// hand that saving keeps.
#include "Editor/Doc/TextDoc.h"
#include "Editor/View/TextView.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

// Machine formats: aliases to "cpp" and "Plain", a file-name alias, a name
// longer than a scheme name may be, a user-only format below HKEY_CURRENT_USER.
const char kFormats[] = "HKLM:\n"
                        "\".cpp\"=\"cpp\"\n"
                        "\".Standard\"=\"Plain\"\n"
                        "\"#Makefile\"=\"Make\"\n"
                        "\".long\"=\"AVeryLongFormatKeyName\"\n"
                        "HKLM:cpp\n"
                        "\"Letters\"=\"_\"\n"
                        "HKLM:cpp\\Words\\Keywords\n"
                        "\"Color\"=dword:00000002\n"
                        "\"1\"=\"int\"\n"
                        "HKLM:Plain\n"
                        "\"Color\"=dword:00000002\n"
                        "HKLM:Make\n"
                        "\"Letters\"=\"_\"\n"
                        "HKLM:AVeryLongFormatKeyName\n"
                        "\"Letters\"=\"_\"\n"
                        "HKCU:UserOnly\n"
                        "\"Letters\"=\"_\"\n";

class TextDocFormat : public FormatRegistry {
protected:
    void SetUp() override
    {
        FormatRegistry::SetUp();
        m_view = new CTextView;
        // The view's settings key becomes the test's format key.
        m_view->LoadSettings(kFormatTestApp, 0);
        // The document lives in the fixture: losing its view must not
        // make it delete itself.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
    }
    void TearDown() override
    {
        m_doc.RemoveView(m_view);
        delete m_view;
        FormatRegistry::TearDown();
    }
    std::string SchemeName() const { return m_view->GetScheme().Name(); }

    CTextDoc m_doc;
    CTextView *m_view = nullptr;
};

} // namespace

TEST_F(TextDocFormat, NamesResolveToSchemes)
{
    Import(kFormats);
    struct Case {
        const char *name;
        const char *scheme;
    } cases[] = {
        {".cpp", "CPP"},                       // alias: the target in upper case
        {".CPP", "CPP"},                       // value names in any case
        {"cpp", "cpp"},                        // a key name as it is
        {"#Makefile", "MAKE"},                 // file-name alias
        {".xyz", "PLAIN"},                     // no alias: ".Standard"
        {"Nothing", "PLAIN"},                  // no such key: ".Standard"
        {"UserOnly", "PLAIN"},                 // the machine key hides the user's
        {".long", "AVERYLONGFORMAT"},          // cut to 15 characters
        {"", ""},                              // no format, no fallback
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        m_doc.SelectFormat(".cpp"); // something else first
        m_doc.SelectFormat(c.name);
        EXPECT_EQ(c.scheme, SchemeName()) << (c.name ? c.name : "(null)");
    }
}

TEST_F(TextDocFormat, UserFormatsServeWithoutMachineKey)
{
    Import("HKCU:\n\".c\"=\"UserOnly\"\nHKCU:UserOnly\n\"Color\"=dword:00000002\n");
    m_doc.SelectFormat(".c");
    EXPECT_EQ("USERONLY", SchemeName());
    EXPECT_TRUE(m_view->GetScheme().IsPlain());
    // Nothing resolves and there is no ".Standard": no colouring.
    m_doc.SelectFormat(".txt");
    EXPECT_EQ("", SchemeName());
    EXPECT_FALSE(m_view->GetScheme().IsPlain());
}

TEST_F(TextDocFormat, SelectingResetsTheScannerHooksAndColoursTheText)
{
    Import(kFormats);
    ASSERT_GE(m_view->InsertTextZ("int x", 0, 0, 0), 0);
    auto hook = reinterpret_cast<ViewHookProc>(+[](CTextView *, INT_PTR, int) {});
    m_view->SetHook(VIEWHOOK_LINECOLORED, hook, 0);
    m_view->SetHook(VIEWHOOK_MARGIN, hook, 0);
    m_view->SetNumberMarginWidth(80);
    m_doc.SelectFormat(".cpp");
    EXPECT_EQ(nullptr, m_view->SetHook(VIEWHOOK_LINECOLORED, nullptr, 0));
    EXPECT_EQ(nullptr, m_view->SetHook(VIEWHOOK_MARGIN, nullptr, 0));
    EXPECT_EQ(32, m_view->GetNumberMarginWidth());
    // "int" in the keyword colour, the rest in the plain entry.
    EXPECT_NE(m_view->GetColorAt(0, 0), m_view->GetColorAt(4, 0));
    EXPECT_EQ(m_view->GetColorAt(0, 0), m_view->GetColorAt(2, 0));
}

TEST_F(TextDocFormat, FileNamesChooseTheFormatOnLoadAndSave)
{
    Import(kFormats);
    TempDir dir;
    struct Case {
        const char *file;
        const char *scheme;
    } loads[] = {{"a.cpp", "CPP"}, {"Makefile", "MAKE"}, {"a.cpp.3.keep", "CPP"}, {"a.txt", "PLAIN"}};
    for (const Case &c : loads) {
        ASSERT_TRUE(WriteFileBytes(dir.File(c.file), "int x\r\n"));
        ASSERT_TRUE(m_doc.OnOpenDocument(dir.File(c.file).c_str())) << c.file;
        EXPECT_EQ(c.scheme, SchemeName()) << c.file;
        // The text shows the colours of the format it was read into.
        EXPECT_EQ(SchemeName() == "CPP", m_view->GetColorAt(0, 0) != m_view->GetColorAt(4, 0)) << c.file;
    }

    // Saving chooses by extension only: a name without one keeps the format.
    ASSERT_TRUE(m_doc.OnSaveDocument(dir.File("b.cpp").c_str()));
    EXPECT_EQ("CPP", SchemeName());
    EXPECT_NE(m_view->GetColorAt(0, 0), m_view->GetColorAt(4, 0));
    // Saved again under the same name it keeps the format and its colours.
    ASSERT_TRUE(m_doc.OnSaveDocument(dir.File("b.cpp").c_str()));
    EXPECT_EQ("CPP", SchemeName());
    EXPECT_NE(m_view->GetColorAt(0, 0), m_view->GetColorAt(4, 0));
    ASSERT_TRUE(m_doc.OnSaveDocument(dir.File("README").c_str()));
    EXPECT_EQ("CPP", SchemeName());
    ASSERT_TRUE(m_doc.OnSaveDocument(dir.File("b.xyz").c_str()));
    EXPECT_EQ("PLAIN", SchemeName());
    EXPECT_EQ(dir.File("b.xyz"), std::string(m_doc.positionPath));

    // A format chosen by hand survives saving under another extension.
    m_doc.SelectFormat("Make");
    m_doc.formatChosen = 1;
    ASSERT_TRUE(m_doc.OnSaveDocument(dir.File("c.cpp").c_str()));
    EXPECT_EQ("Make", SchemeName());

    // A new text has no format.
    ASSERT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ("", SchemeName());
    EXPECT_EQ(0, m_doc.formatChosen);
}
