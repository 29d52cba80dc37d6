/*
 * Checks how word lists are loaded, searched and extended, and how words in a text are read and
 * compared with them. The fixture points the base folder in the registry at a temporary folder; a
 * test writes list files there, registers them under a dictionary name and has the loaders find
 * them by that name. Loaded lists go into a guard that frees them, or are handed back to a loader
 * or freed by hand. The registry key is machine-wide, so the fixture clears it before and after
 * each of its tests, and two runs at the same time would disturb each other.
 */
#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellWord.h"

#include "tests/Editor/Spell/BinaryWordList.h"
#include "tests/Editor/Spell/DictionaryRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {


// Dictionaries in the machine-wide key, removed again at the end.
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values left behind by an interrupted run would otherwise be loaded as if this test had
        // registered them.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDictionaryKey);
        // The folder that list names beginning with ".\\" are joined to. It ends in a backslash,
        // so the file name can follow directly.
        SetString("", "Path", m_dir.Path() + "\\");
    }
    void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDictionaryKey); }

    // `sub` is a dictionary's name, or empty for the key itself, which holds the base folder. A
    // missing key is made on the way, so values can be set in any order.
    void SetString(const std::string &sub, const char *name, const std::string &value)
    {
        HKEY key = Key(sub);
        // The size includes the terminating null, which is part of a REG_SZ value.
        RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)value.c_str(), (DWORD)value.size() + 1);
        RegCloseKey(key);
    }
    void SetDword(const std::string &sub, const char *name, DWORD value)
    {
        HKEY key = Key(sub);
        RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&value, sizeof(value));
        RegCloseKey(key);
    }
    // A dictionary named `name` whose lists are the given files in the folder.
    void AddDictionary(const std::string &name, const std::string &global, const std::string &local)
    {
        // Written even when both lists are empty, which gives a dictionary that is enabled but
        // names no file. A test that wants it disabled has to set the value to 0 afterwards, as
        // this call sets it back to 1.
        SetDword(name, "IsDictionary", 1);
        // An empty name leaves the value alone instead of clearing it: registering a dictionary
        // again without a list keeps the list it had.
        if (!global.empty())
            SetString(name, "Global", ".\\" + global);
        if (!local.empty())
            SetString(name, "Local", ".\\" + local);
    }
    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::string path = m_dir.File(name);
        // An ASSERT cannot stand here, because it returns without a value from a function that has
        // to return one.
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    TempDir m_dir;

private:
    // Opens the key, or makes it together with its parents. The caller owns the handle and closes
    // it. Without the right to write below HKEY_LOCAL_MACHINE the expectation fails, but the test
    // runs on.
    HKEY Key(const std::string &sub)
    {
        std::string path = sub.empty() ? std::string(kDictionaryKey) : std::string(kDictionaryKey) + "\\" + sub;
        HKEY key = nullptr;
        EXPECT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
        return key;
    }
};

// Frees both lists at the end of the scope, also when an ASSERT leaves the test early. It relies
// on DictFree accepting null for a list that did not load. Whoever frees one of the lists by hand
// has to reset its pointer, or it is freed twice.
struct Lists {
    CDictionary *main = nullptr, *personal = nullptr;
    ~Lists()
    {
        DictFree(main);
        DictFree(personal);
    }
};

} // namespace

TEST_F(DictionaryTest, TextListsLoadByNameInAnyLayout)
{
    Write("zeilen.txt", "Haus\nBaum\r\nzebra\n\xE4rger\n");
    // Blank, tab and a control character separate words as line ends do, and the last word needs
    // no end. The literal is split before "Baum" because B and a are hex digits and would be read
    // into the \x01 escape.
    Write("eine.txt", "zebra \t\xE4rger Haus\x01" "Baum");
    AddDictionary("Default", "zeilen.txt", "eine.txt");

    Lists lists;
    // An empty name and null both lead to the dictionary registered as "Default".
    lists.main = DictLoadMain("", nullptr);
    lists.personal = DictLoadPersonal(nullptr, nullptr);
    ASSERT_NE(nullptr, lists.main);
    ASSERT_NE(nullptr, lists.personal);
    for (CDictionary *d : {lists.main, lists.personal}) {
        EXPECT_EQ(4, d->count);
        // "4711" stands in neither file: a number counts as known without being a word of the
        // list, so the count above stays at 4.
        for (const char *word : {"Haus", "Baum", "zebra", "\xE4rger", "4711"})
            EXPECT_EQ(1, DictLookup(d, word)) << word;
        // Case matters, and neither the beginning of a word nor a longer word matches.
        for (const char *word : {"haus", "Hau", "Hausx", "", "Z"})
            EXPECT_EQ(0, DictLookup(d, word)) << word;
        // Sorted by unsigned bytes: the umlaut word comes last.
        EXPECT_STREQ("Baum", DictGetWord(d, 0));
        EXPECT_STREQ("\xE4rger", DictGetWord(d, 3));
        // The order is Baum, Haus, zebra and the umlaut word, by their first bytes 0x42, 0x48,
        // 0x7A and 0xE4. Compared as signed char, 0xE4 would be negative and come first.
        EXPECT_EQ(3, DictGetFirstIndex(d, 0xE4));
        // 0x1E4 finds the same word as 0xE4, so the bits above the low byte do not matter here.
        EXPECT_EQ(3, DictGetFirstIndex(d, 0x1E4));
        EXPECT_EQ(1, DictGetFirstCount(d, 'z'));
        EXPECT_EQ(0, DictGetFirstCount(d, 'q'));
        EXPECT_EQ(0, DictGetFirstCount(d, 256));
        EXPECT_EQ(nullptr, DictGetWord(d, 4));
        EXPECT_EQ(nullptr, DictGetWord(d, -1));
        EXPECT_EQ(2, DictSort(d));
    }
    // Without a list not even a number is known, unlike in the loop above.
    EXPECT_EQ(0, DictLookup(nullptr, "4711"));
    EXPECT_EQ(0, DictSort(nullptr));
    EXPECT_EQ(0, DictFree(nullptr));
}

TEST_F(DictionaryTest, SamePathIsKeptAndAnotherReplacesTheOld)
{
    Write("a.txt", "eins\n");
    Write("b.txt", "zwei\n");
    AddDictionary("Erste", "a.txt", "");
    AddDictionary("Zweite", "b.txt", "");
    // A whole path in capitals, where AddDictionary writes ".\\a.txt": two spellings that lead to
    // one file.
    SetString("Gross", "Global", m_dir.Path() + "\\A.TXT");
    SetDword("Gross", "IsDictionary", 1);

    // The second argument is the list loaded so far, and the call takes it over: it either comes
    // back as the result or is freed. After a call only the returned pointer may be used, which is
    // why this test has no DictFree.
    CDictionary *first = DictLoadMain("Erste", nullptr);
    ASSERT_NE(nullptr, first);
    // The same file named in other case is not read again.
    EXPECT_EQ(first, DictLoadMain("Gross", first));
    CDictionary *second = DictLoadMain("Zweite", first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, DictLookup(second, "zwei"));
    EXPECT_EQ(0, DictLookup(second, "eins"));
    // A name that does not load gives null and frees what was there.
    EXPECT_EQ(nullptr, DictLoadMain("Fehlt", second));
}

TEST_F(DictionaryTest, MissingOrDisabledDictionariesDoNotLoad)
{
    Write("w.txt", "wort\n");
    AddDictionary("Aus", "w.txt", "");
    // Has to follow AddDictionary, which writes 1. The file exists and is named, so this value
    // alone keeps the list from loading.
    SetDword("Aus", "IsDictionary", 0);
    // This one is enabled but names no list; the next names files that are not on disk.
    AddDictionary("Ohne", "", "");
    AddDictionary("Weg", "fehlt.txt", "fehlt.txt");
    EXPECT_EQ(nullptr, DictLoadMain("Aus", nullptr));
    EXPECT_EQ(nullptr, DictLoadMain("Ohne", nullptr));
    EXPECT_EQ(nullptr, DictLoadMain("Unbekannt", nullptr));
    EXPECT_EQ(nullptr, DictLoadMain("Weg", nullptr));
    EXPECT_EQ(nullptr, DictLoadPersonal("Weg", nullptr));
    // Now the key itself is missing, not just a name below it, and the loader has to give null for
    // that too.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDictionaryKey);
    EXPECT_EQ(nullptr, DictLoadMain("", nullptr));
}

// A list is read and extended only under its whole name, up to the longest
// path a file can have: cut short, "words.txt.old" would be the document
// "words.txt".  A longer path is refused, whether given whole or joined to
// the base folder, and the refusal can be told apart from a missing list.
TEST_F(DictionaryTest, ListsAreUsedOnlyUnderTheirWholePath)
{
    // With 244 characters here the document's path has 254, and the two list names of 13 and 14
    // characters plus a separator reach 258 and 259. That is the longest path that fits MAX_PATH,
    // 260, together with its null.
    const std::string folder = FolderOfLength(m_dir.Path(), 244);
    ASSERT_FALSE(folder.empty());
    const std::string document = folder + "\\words.txt";
    ASSERT_TRUE(WriteFileBytes(document, "Dokument\n"));
    for (const char *name : {"words.txt.old", "words.txt.oldy"}) {
        const std::string list = folder + "\\" + name;
        ASSERT_TRUE(WriteFileBytes(list, "Liste\n")) << list.size();
        for (bool joined : {false, true}) {
            // Drops the values of the round before. The base folder lies in the same key and has
            // to be set again.
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDictionaryKey);
            SetString("", "Path", folder + "\\");
            SetDword("Lang", "IsDictionary", 1);
            SetString("Lang", "Local", joined ? std::string(".\\") + name : list);
            const std::string what = std::to_string(list.size()) + (joined ? " joined" : " whole");
            Lists lists;
            lists.personal = DictLoadPersonal("Lang", nullptr);
            ASSERT_NE(nullptr, lists.personal) << what;
            EXPECT_STREQ(list.c_str(), lists.personal->path) << what;
            EXPECT_EQ(1, DictLookup(lists.personal, "Liste")) << what;
            EXPECT_EQ(0, DictLookup(lists.personal, "Dokument")) << what;
            // The second argument picks the list, 1 for the personal and 0 for the main one.
            EXPECT_FALSE(DictListPathTooLong("Lang", 1, nullptr)) << what;
            ASSERT_EQ(1, DictAddWord(lists.personal, "neu", -1)) << what;
        }
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(list, bytes));
        // The file was written once, before the two rounds: one "neu" comes from the whole path
        // and one from the joined path.
        EXPECT_EQ("Liste\nneu\nneu\n", bytes);
    }

    // 260 and 300 characters: refused, and said so; a word added to nothing
    // reaches no file.
    for (const std::string &name : {std::string("words.txt.oldyz"), "words.txt.old" + std::string(42, 'z')}) {
        // 244 + 1 + 15 gives 260 characters and 244 + 1 + 55 gives 300. These files are never
        // written, so a null list alone could also mean a missing file; DictListPathTooLong below
        // tells the two apart.
        const std::string list = folder + "\\" + name;
        for (bool joined : {false, true}) {
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDictionaryKey);
            SetString("", "Path", folder + "\\");
            // Only enables the dictionary. The list is set separately, because AddDictionary would
            // put ".\\" before a whole path as well.
            AddDictionary("Default", "", "");
            SetString("Default", "Global", joined ? ".\\" + name : list);
            const std::string what = std::to_string(list.size()) + (joined ? " joined" : " whole");
            CDictionary *refused = DictLoadMain("", nullptr);
            EXPECT_EQ(nullptr, refused) << what;
            EXPECT_EQ(0, DictAddWord(refused, "neu", -1));
            DictFree(refused);
            std::string told;
            EXPECT_TRUE(DictListPathTooLong("", 0, &told)) << what;
            // The path told is the full one in both forms, also when the registry holds just the
            // name behind ".\\".
            EXPECT_EQ(list, told);
            EXPECT_FALSE(DictListPathTooLong("", 1, nullptr)) << "no personal list: " << what;
            EXPECT_FALSE(DictListPathTooLong("Fehlt", 0, nullptr)) << what;
        }
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(document, bytes));
    // Had a list path been cut short to the document's, "neu" would now stand in here.
    EXPECT_EQ("Dokument\n", bytes);
}

TEST_F(DictionaryTest, BinaryListsAreUsedInPlaceAndRefusedWhenDamaged)
{
    Write("gut.DIC", BinaryWordList({"Zug", "Apfel", "Birne", "\xFC" "ber", "Anker"}));
    AddDictionary("Bin", "gut.DIC", "");
    Lists lists;
    lists.main = DictLoadMain("Bin", nullptr);
    ASSERT_NE(nullptr, lists.main);
    EXPECT_EQ(0, lists.main->flags);
    for (const char *word : {"Apfel", "Anker", "Birne", "Zug", "\xFC" "ber"})
        EXPECT_EQ(1, DictLookup(lists.main, word)) << word;
    EXPECT_EQ(0, DictLookup(lists.main, "Aber"));
    EXPECT_EQ(2, DictGetFirstCount(lists.main, 'A'));
    EXPECT_EQ(0, DictAddWord(lists.main, "neu", -1)) << "a binary list never changes";

    // 30 bytes: 8 of magic, 4 of count, the offsets 0, 3 and 6 in 12 bytes, and the 6 bytes of
    // "ab" and "cd" with their nulls. So the count begins at byte 8 and the first offset at byte
    // 12, where the cuts below are made.
    std::string good = BinaryWordList({"ab", "cd"});
    // Some rows differ by one byte. Without its last byte the area has 5 bytes while the last
    // offset says 6; with "x" in that place the size fits, but "cd" has no null. The offset 9
    // points past the 6 bytes. The count 0x0FFFFFFF would need 1 GB of offsets, and four bytes
    // 0xFF make -1.
    struct Damage {
        const char *what;
        std::string bytes;
    } damaged[] = {
        {"magic", "*QW_DIX\n" + good.substr(8)},
        {"short", good.substr(0, 12)},
        {"count beyond the file", good.substr(0, 8) + std::string("\xFF\xFF\xFF\x0F", 4) + good.substr(12)},
        {"negative count", good.substr(0, 8) + std::string("\xFF\xFF\xFF\xFF", 4) + good.substr(12)},
        {"area beyond the file", good.substr(0, good.size() - 1)},
        {"word without end", good.substr(0, good.size() - 1) + "x"},
        {"offset outside the area", good.substr(0, 12) + std::string("\x09\0\0\0", 4) + good.substr(16)},
    };
    for (const Damage &d : damaged) {
        Write("kaputt.dic", d.bytes);
        AddDictionary("Kaputt", "kaputt.dic", "");
        CDictionary *broken = DictLoadMain("Kaputt", nullptr);
        EXPECT_EQ(nullptr, broken) << d.what;
        DictFree(broken);
    }
}

TEST_F(DictionaryTest, AddedWordsAreFoundAndAppendedToTheFile)
{
    std::string path = Write("meine.txt", "");
    AddDictionary("Default", "", "meine.txt");
    Lists lists;
    lists.personal = DictLoadPersonal("", nullptr);
    ASSERT_NE(nullptr, lists.personal) << "an empty personal list is a list";
    ASSERT_EQ(1, DictAddWord(lists.personal, "Quelltext", -1));
    // The length 6 takes just "Editor" from the text; -1 takes a word up to its null.
    ASSERT_EQ(1, DictAddWord(lists.personal, "Editorxyz", 6));
    EXPECT_EQ(1, DictLookup(lists.personal, "Quelltext"));
    EXPECT_EQ(1, DictLookup(lists.personal, "Editor"));
    EXPECT_EQ(0, DictLookup(lists.personal, "Editorxyz"));
    // 64 more words outgrow the first offset array.
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(1, DictAddWord(lists.personal, ("wort" + std::to_string(i)).c_str(), -1));
    EXPECT_EQ(1, DictLookup(lists.personal, "wort69"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    // The file grows at its end in the order of adding, one line for each word, whatever order the
    // list has in memory.
    EXPECT_EQ(0u, bytes.find("Quelltext\nEditor\nwort0\n"));

    // The file reads back as the same list.
    DictFree(lists.personal);
    lists.personal = nullptr;
    // Null as the old list makes the loader read the file. Given the list still loaded, it would
    // hand that back unread, because the path is the same.
    lists.personal = DictLoadPersonal("", nullptr);
    ASSERT_NE(nullptr, lists.personal);
    EXPECT_EQ(72, lists.personal->count);
    EXPECT_EQ(1, DictLookup(lists.personal, "Editor"));
}

// A text list in UTF-8, with or without its byte order mark, is read as
// UTF-8 into the windows-1252 words the check compares, and a word added to
// it is written in UTF-8; an 8-bit list keeps its bytes both ways.
TEST_F(DictionaryTest, Utf8TextListsAreReadAndExtendedAsUtf8)
{
    std::string utf8;
    ASSERT_TRUE(ReadFileBytes(FixturePath("spell/deutsch-utf8.txt"), utf8));
    // Seven words in one line. The line break at the end matters: an added word is appended right
    // behind it and so starts a line of its own.
    const std::string ansi = "f\xFCr Gr\xFC\xDF" "en J\xFC" "rgen M\xFCller Verst\xE4ndnis Stra\xDF" "e int\r\n";
    struct Case {
        const char *file;
        std::string bytes;
        int words;           // the list's words as loaded
        const char *added;   // how "Größe" ends up in the file
    } const cases[] = {
        // "Łódź" has characters the code page lacks: it is left out.
        {"utf8.txt", utf8, 7, "Gr\xC3\xB6\xC3\x9F" "e\n"},
        {"bom.txt", "\xEF\xBB\xBF" + utf8, 7, "Gr\xC3\xB6\xC3\x9F" "e\n"},
        {"ansi.txt", ansi, 7, "Gr\xF6\xDF" "e\n"},
    };
    for (const Case &c : cases) {
        const std::string path = Write(c.file, c.bytes);
        // Both values are written anew in each round, so nothing of the last file stays. Main and
        // personal list are the same file here; the main list is counted before the personal one
        // is extended.
        AddDictionary("Default", c.file, c.file);
        Lists lists;
        lists.main = DictLoadMain("", nullptr);
        ASSERT_NE(nullptr, lists.main) << c.file;
        EXPECT_EQ(c.words, lists.main->count) << c.file;
        for (const char *word : {"f\xFCr", "Gr\xFC\xDF" "en", "J\xFC" "rgen", "M\xFCller", "Verst\xE4ndnis", "int"})
            EXPECT_EQ(1, DictLookup(lists.main, word)) << c.file << ": " << word;
        EXPECT_EQ(0, DictLookup(lists.main, "f\xC3\xBCr")) << c.file << ": the UTF-8 bytes read as letters";

        lists.personal = DictLoadPersonal("", nullptr);
        ASSERT_NE(nullptr, lists.personal) << c.file;
        ASSERT_EQ(1, DictAddWord(lists.personal, "Gr\xF6\xDF" "e", -1)) << c.file;
        EXPECT_EQ(1, DictLookup(lists.personal, "Gr\xF6\xDF" "e")) << c.file;
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        // The old bytes stay untouched, byte order mark and line ends included, and just the new
        // word follows.
        EXPECT_EQ(c.bytes + c.added, bytes) << c.file;
    }
}

namespace {

// `taken` is the number of bytes the word uses up in `text`, `misspelt` the word as reported in
// windows-1252. The two can differ in length: "T\xC3\xBC" takes 3 bytes and is reported in 2.
struct SpellCase {
    const char *text;
    int flags;
    int taken;
    const char *misspelt; // "" when correct
};

} // namespace

TEST_F(DictionaryTest, WordsAreReadAndChecked)
{
    Write("haupt.txt", "haus t\xFCr Haus T\xFCr Schl\xFCssel abc Stra\xDF" "e gro\xDF");
    Write("eigen.txt", "Quelltext");
    AddDictionary("Default", "haupt.txt", "eigen.txt");
    Lists lists;
    lists.main = DictLoadMain("", nullptr);
    lists.personal = DictLoadPersonal("", nullptr);
    ASSERT_NE(nullptr, lists.main);

    // Has to outlive the table, whose last row points into it.
    const std::string seventy(70, 'q');
    // With 0x10, "Haust\xFCr" passes as "Haus" and "t\xFCr" put together, while "Haustxr" fails on
    // "txr". With 4, a quote and the letter after it are read as one: T"ur is looked up as
    // "T\xFCr" but takes 4 bytes, and Stra"se takes 7.
    const SpellCase cases[] = {
        {"x", 0, 1, ""},
        {"Haus ist", 0, 4, ""},
        {"Quelltext.", 0, 9, ""},
        {"Hauz", 0, 4, "Hauz"},
        {"Test4 x", 1, 5, ""},
        {"Test4 x", 0, 5, "Test4"},
        {"4711", 0, 4, ""},
        {"ABC", 2, 3, ""},
        {"ABC", 0, 3, ""},             // abc is known
        {"XYZW", 0, 4, "Xyzw"},        // reported with the rest in lower case
        {"Abc", 0, 3, "Abc"},
        {"Abc", 8, 3, ""},
        {"Haust\xFCr", 0, 7, "Haust\xFCr"},
        {"Haust\xFCr", 0x10, 7, ""},
        {"Haust\xFCrschl\xFCssel", 0x10, 16, ""},
        {"Haustxr", 0x10, 7, "Haustxr"},
        {"T\"ur", 4, 4, ""},
        {"T\"ur", 0, 1, ""},           // the quote ends the word: a single letter
        {"Stra\"se", 4, 7, ""},
        {"T\xC3\xBCr!", 0x20, 4, ""},
        {"T\xC3\xBC", 0x20, 3, "T\xFC"},
        {"gro\xC3\x9F", 0x20, 5, ""},
        {"ab\xE2\x82\xAC", 0x20, 2, "ab"},   // the euro sign ends the word
        {"snake_case", 0, 10, "snake_case"},
        {seventy.c_str(), 0, 63, ""},   // checked below
    };
    for (const SpellCase &c : cases) {
        char out[SPELL_WORD_MAX + 1];
        // Filled with letters, so that a buffer the check leaves untouched cannot pass for an
        // empty string.
        memset(out, 'X', sizeof(out));
        int taken = SpellCheckWord(lists.personal, lists.main, c.text, (int)strlen(c.text), c.flags, out);
        EXPECT_EQ(c.taken, taken) << c.text;
        // Compares pointers, not texts, to pick out the last row. Its empty `misspelt` is not what
        // is expected: the word is cut at 63 of the 70 letters and reported like that.
        if (c.text != seventy.c_str())
            EXPECT_STREQ(c.misspelt, out) << c.text;
        else
            EXPECT_EQ(std::string(63, 'q'), out);
    }
    // A cut text ends the word where the length says, and a quote at the
    // very end is not read past.
    char out[SPELL_WORD_MAX + 1];
    EXPECT_EQ(3, SpellCheckWord(lists.personal, lists.main, "Hauser", 3, 0, out));
    EXPECT_STREQ("Hau", out);
    EXPECT_EQ(1, SpellCheckWord(lists.personal, lists.main, "T\"", 2, 4, out));
}

TEST(SpellSkipNonWord, StopsWhereAWordCanStart)
{
    // `skipped` counts bytes, not characters: a blank, the three bytes of the euro sign and
    // another blank make 5. With 4, a quote before "a" is an umlaut and starts a word, so only the
    // blank is skipped; before "x" it is not, and is skipped too.
    struct Case {
        const char *text;
        int flags;
        int skipped;
        int sentence;
    } const cases[] = {
        {"  wort", 0, 2, 0},
        {"... Wort", 0, 4, 1},
        {";\t7", 0, 2, 1},
        {"__x", 0, 2, 0},
        {" \xE4rger", 0, 1, 0},
        {" \xC0x", 0, 2, 0},                 // 0xC0 does not start a word
        {" \xC3\xA4rger", 0x20, 1, 0},       // ä in UTF-8
        {" \xE2\x82\xAC x", 0x20, 5, 0},     // the euro sign is stepped over whole
        {" \"a", 4, 1, 0},
        {" \"a", 0, 2, 0},
        {" \"x", 4, 2, 0},
        {"!?", 0, 2, 0},
        {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Set back for each row, so that a 1 from the row before cannot be taken for this one's
        // result.
        int sentence = 0;
        EXPECT_EQ(c.skipped, SpellSkipNonWord(c.text, (int)strlen(c.text), c.flags, &sentence)) << c.text;
        EXPECT_EQ(c.sentence, sentence) << c.text;
    }
    // The sentence result is optional; null has to be accepted.
    EXPECT_EQ(2, SpellSkipNonWord(". x", 3, 0, nullptr));
    // A sequence cut by the length is not read past its end: its lead byte
    // stands for the Latin-1 letter of its value.
    EXPECT_EQ(0, SpellSkipNonWord("\xE2\x82\xAC", 1, 0x20, nullptr));
}
