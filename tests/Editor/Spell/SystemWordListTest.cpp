// Dictionaries made from Debian's German and English word lists: every listed
// word is found, common misspellings are not.
#include "Editor/Spell/Dictionary.h"

#include "tests/Editor/Spell/BinaryWordList.h"
#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

CDictionary *LoadBinary(const TempDir &dir, const std::vector<std::string> &words)
{
    const std::string path = dir.File("liste.dic");
    EXPECT_TRUE(WriteFileBytes(path, BinaryWordList(words)));
    EXPECT_TRUE(RegisterDictionary("System", path, ""));
    CDictionary *dictionary = DictLoadMain("System", nullptr);
    RemoveDictionaries();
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
