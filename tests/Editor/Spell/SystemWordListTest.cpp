// Dictionaries made from Debian's German and English word lists: every listed
// word is found, common misspellings are not.
#include "Editor/Spell/Dictionary.h"

#include "tests/Editor/Spell/BinaryWordList.h"
#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

// Writes the words as a binary list file, registers it as "System" and loads it through that name.
// The checks are EXPECT ones because gtest's ASSERT macros return without a value, which a
// function returning a pointer cannot do. The caller must test the result for null and release it
// with DictFree.
CDictionary *LoadBinary(const TempDir &dir, const std::vector<std::string> &words)
{
    const std::string path = dir.File("liste.dic");
    EXPECT_TRUE(WriteFileBytes(path, BinaryWordList(words)));
    EXPECT_TRUE(RegisterDictionary("System", path, ""));
    CDictionary *dictionary = DictLoadMain("System", nullptr);
    // Runs before the result is checked, so the registration is gone even when loading failed.
    RemoveDictionaries();
    return dictionary;
}

// Returns void so that GTEST_SKIP and the ASSERT macros can leave it. They leave only this
// function, so the tests call it as their last statement.
void CheckList(const char *unixPath, std::initializer_list<const char *> misspelt)
{
    std::vector<std::string> words;
    if (!SystemWordList(unixPath, words))
        GTEST_SKIP() << unixPath << " is missing (scripts/setup.sh installs wngerman and wamerican)";
    // With an empty list the loop below would pass without looking anything up.
    ASSERT_GT(words.size(), 50000u);
    TempDir dir;
    CDictionary *dictionary = LoadBinary(dir, words);
    ASSERT_NE(nullptr, dictionary);
    size_t missing = 0;
    // The count rises only on a failed lookup; the first four misses are named, later ones only
    // counted.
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

// Debian's German list as it is installed (UTF-8), named as a text list the
// way a user sets it up: its words with umlauts are found.
TEST(SystemWordList, GermanListInUtf8IsReadAsItStands)
{
    const char path[] = "Z:\\usr\\share\\dict\\ngerman";
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "/usr/share/dict/ngerman is missing (scripts/setup.sh installs wngerman)";
    ASSERT_TRUE(RegisterDictionary("System", path, ""));
    CDictionary *dictionary = DictLoadMain("System", nullptr);
    RemoveDictionaries();
    ASSERT_NE(nullptr, dictionary);
    // Lookups use single-byte text although the file is UTF-8. The literal is split after \xDF
    // because a hex escape would also swallow the "e" that follows.
    for (const char *word : {"f\xFCr", "gr\xFC\xDF" "en", "J\xFC" "rgen", "M\xFCller", "Verst\xE4ndnis", "\xC4nderung"})
        EXPECT_EQ(1, DictLookup(dictionary, word)) << word;
    EXPECT_EQ(0, DictLookup(dictionary, "Verst\xE4ndniss"));
    DictFree(dictionary);
}
