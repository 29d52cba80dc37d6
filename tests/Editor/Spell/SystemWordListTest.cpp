// Dictionaries made from Debian's German and English word lists: every listed
// word is found, common misspellings are not.
#include "Editor/Spell/Dictionary.h"

#include "tests/Editor/Spell/BinaryWordList.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

const char kKey[] = "SOFTWARE\\QW\\Dictionary";

CDictionary *LoadBinary(const TempDir &dir, const std::vector<std::string> &words)
{
    const std::string path = dir.File("liste.dic");
    EXPECT_TRUE(WriteFileBytes(path, BinaryWordList(words)));
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kKey) + "\\System").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                    &key, nullptr);
    DWORD one = 1;
    RegSetValueExA(key, "IsDictionary", 0, REG_DWORD, (const BYTE *)&one, sizeof(one));
    RegSetValueExA(key, "Global", 0, REG_SZ, (const BYTE *)path.c_str(), (DWORD)path.size() + 1);
    RegCloseKey(key);
    CDictionary *dictionary = DictLoadMain("System", nullptr);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    return dictionary;
}

void CheckList(const char *unixPath, std::initializer_list<const char *> misspelt)
{
    std::vector<std::string> words;
    if (!SystemWordList(unixPath, words))
        GTEST_SKIP() << unixPath << " is missing (scripts/setup.sh installs wngerman and wamerican)";
    ASSERT_GT(words.size(), 50000u);
    TempDir dir;
    CDictionary *dictionary = LoadBinary(dir, words);
    ASSERT_NE(nullptr, dictionary);
    size_t missing = 0;
    for (const std::string &word : words)
        if (!DictLookup(dictionary, word.c_str()) && ++missing < 5)
            ADD_FAILURE() << "not found: " << word;
    EXPECT_EQ(0u, missing);
    for (const char *word : misspelt)
        EXPECT_EQ(0, DictLookup(dictionary, word)) << word;
    DictFree(dictionary);
}

} // namespace

TEST(SystemWordList, GermanWordsAreFoundAndMisspellingsAreNot)
{
    CheckList("/usr/share/dict/ngerman",
              {"Kartofel", "Strase", "Fenstr", "Schl\xFCsel", "Rythmus", "Standart", "seperat", "Wiederspruch"});
}

TEST(SystemWordList, EnglishWordsAreFoundAndMisspellingsAreNot)
{
    CheckList("/usr/share/dict/american-english", {"recieve", "seperate", "definately", "occurence", "untill"});
}
