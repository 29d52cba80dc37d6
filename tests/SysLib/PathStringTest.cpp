// The path functions' class-library string forms: in-place edits, texts
// that lie in the edited string, and results that do not fit.
#include "SysLib/FileSystem_CStr.h"
#include "SysLib/PathNames_CStr.h"
#include "SysLib/PathNormalise_CStr.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the string's own length instead of stopping at a NUL, so a length left wrong after an edit
// of the buffer shows up in the comparison.
std::string S(const CString &s) { return std::string(s.GetString(), size_t(s.GetLength())); }

TEST(PathString, EditsInPlaceAndIntoResults)
{
    CString path = "C:\\d\\file.txt", result;
    // Each form returns the new length: five characters for "C:\d\" and twelve for "file.bak.txt".
    EXPECT_EQ(Path_InsertExtension_CStr(path, "bak"), 17);
    EXPECT_EQ(S(path), "C:\\d\\file.bak.txt");
    EXPECT_EQ(Path_ReplaceExtension_CStr(path, "c"), 15);
    EXPECT_EQ(S(path), "C:\\d\\file.bak.c");
    // An empty extension removes the dot as well. The source string is left as it was, and later
    // lines rely on that.
    EXPECT_EQ(Path_ReplaceExtension_CStr(result, path, ""), 13);
    EXPECT_EQ(S(result), "C:\\d\\file.bak");
    EXPECT_EQ(Path_ReplaceBaseName_CStr(result, "C:\\d\\old.txt", "newer"), 14);
    EXPECT_EQ(S(result), "C:\\d\\newer.txt");
    // The count cuts the folder to "E:\a l"; a separator is then added before the file name, so 6
    // + 1 + 10 makes 17.
    EXPECT_EQ(Path_ReplaceDir_CStr(result, path, "E:\\a long\\dir", 6), 17);
    EXPECT_EQ(S(result), "E:\\a l\\file.bak.c");
    EXPECT_EQ(Path_ReplaceFileName_CStr(path, "name.h"), 11);
    EXPECT_EQ(S(path), "C:\\d\\name.h");

    // The text is a piece of the string being edited: it is read before the
    // string's buffer is reserved anew.
    CString self = "C:\\dir\\a";
    const char *dirPart = self.GetString() + 3;
    // The pointer and the count pick "dir" out of the string itself. The result grows from 8 to 10
    // characters, so the buffer may move; dirPart must not be used after this call.
    EXPECT_EQ(Path_ReplaceFileName_CStr(self, dirPart, 3), 10);
    EXPECT_EQ(S(self), "C:\\dir\\dir");
    CString same = "x\\y.txt";
    EXPECT_EQ(Path_ReplaceExtension_CStr(same, same, "md"), 6);
    EXPECT_EQ(S(same), "x\\y.md");
}

TEST(PathString, JoinsSeparatorsAndParts)
{
    CString dir = "C:\\d\\", result;
    // The separators on both sides of the joint become one.
    EXPECT_EQ(Path_Join_CStr(dir, "\\f"), 6);
    EXPECT_EQ(S(dir), "C:\\d\\f");
    EXPECT_EQ(Path_Join_CStr(result, "a", "b"), 3);
    // The slash that ends the folder is replaced by a backslash.
    EXPECT_EQ(Path_JoinFrom_CStr(result, CString("x/"), "y"), 3);
    EXPECT_EQ(S(result), "x\\y");

    CString empty;
    // An empty path stays empty, since a lone separator would name the root of the current drive.
    EXPECT_EQ(Path_AddSeparator_CStr(empty), 0);
    EXPECT_EQ(S(empty), "");
    CString p = "a";
    EXPECT_EQ(Path_AddSeparatorChar_CStr(p, '/'), 2);
    // A slash already counts as a final separator, so nothing is added.
    EXPECT_EQ(Path_AddSeparator_CStr(p), 2);
    EXPECT_EQ(Path_StripSeparator_CStr(p), 1);
    p = "C:\\a\\b";
    EXPECT_EQ(Path_CutLastComponent_CStr(p), 4);
    EXPECT_EQ(S(p), "C:\\a");

    EXPECT_EQ(Path_GetFileName_CStr(result, "C:\\d\\a.b.txt"), 7);
    EXPECT_EQ(S(result), "a.b.txt");
    EXPECT_EQ(Path_GetExtension_CStr(result, "C:\\d\\a.b.txt"), 3);
    EXPECT_EQ(Path_GetBaseName_CStr(result, "C:\\d\\a.b.txt"), 3);
    EXPECT_EQ(S(result), "a.b");
    // The folder part is cut out as written, with its ".." and final separator; the full form
    // below resolves it against the current directory.
    EXPECT_EQ(Path_GetDir_CStr(result, "d\\..\\a.txt"), 5);
    EXPECT_EQ(S(result), "d\\..\\");
    EXPECT_GT(Path_GetFullDir_CStr(result, "d\\..\\a.txt"), 0);
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    EXPECT_EQ(S(result), std::string(cwd) + "\\");
    EXPECT_GT(Path_GetModuleFile_CStr(result), 0);
    // Holds only when the tests run from the program of this name in that folder.
    EXPECT_EQ(S(result), qwtest::BinDir() + "\\SysLibTests.exe");
    EXPECT_GT(Path_ModuleDirectory_CStr(result), 0);
    EXPECT_EQ(S(result), qwtest::BinDir() + "\\");
}

TEST(PathString, NormaliseRelativeAndFileSystemForms)
{
    CString path = "C:\\a\\b\\..\\c", result = "old";
    EXPECT_EQ(Path_Normalise_CStr(path), 6);
    EXPECT_EQ(S(path), "C:\\a\\c");
    // The count of 8 ends after "c", which leaves out "XX".
    EXPECT_EQ(Path_Normalise_CStr(result, "a\\b\\..\\cXX", 8), 3);
    EXPECT_EQ(S(result), "a\\c");
    std::string tooLong = "C:\\" + std::string(600, 'x');
    // The text of 603 characters does not fit. The result is emptied, so the "a\c" from the call
    // before can't be taken for an answer.
    EXPECT_EQ(Path_Normalise_CStr(result, tooLong.c_str()), -1);
    EXPECT_EQ(S(result), "");
    EXPECT_EQ(Path_MakeRelative_CStr(result, "C:\\a\\b\\", "C:\\a\\x", 0), 4);
    EXPECT_EQ(S(result), "..\\x");
    EXPECT_EQ(Path_Resolve_CStr(result, "C:\\a\\b\\", "..\\x", 0), 6);
    EXPECT_EQ(S(result), "C:\\a\\x");

    qwtest::TempDir temp;
    ASSERT_TRUE(CreateDirectoryA(temp.File("MiXed").c_str(), nullptr));
    // The spelling comes from the disk: asked for "mixed", the function answers with the name as
    // it was created.
    EXPECT_GT(Path_ExactCase_CStr(result, temp.File("mixed").c_str()), 0);
    EXPECT_EQ(S(result), temp.File("MiXed"));
    char shortName[MAX_PATH];
    // Whether a short name exists depends on the volume, so the expected text is asked from the
    // system.
    ASSERT_GT(GetShortPathNameA(temp.File("MiXed").c_str(), shortName, MAX_PATH), 0u);
    EXPECT_GT(Path_ShortName_CStr(result, temp.File("mixed").c_str()), 0);
    EXPECT_EQ(_stricmp(result, shortName), 0);
    char saved[4096];
    GetEnvironmentVariableA("PATH", saved, sizeof saved);
    // The search path is reduced to the test folder, so no other folder on it can supply a match.
    // The check after the search is not a fatal one, so the old value is put back even when it
    // fails.
    SetEnvironmentVariableA("PATH", temp.Path().c_str());
    EXPECT_GT(File_SearchPath_CStr(result, "mixed", nullptr, 1), 0);
    SetEnvironmentVariableA("PATH", saved);
    // The found name keeps the spelling that was asked for, not the one on disk.
    EXPECT_EQ(S(result), temp.Path() + "\\mixed");
}

} // namespace
