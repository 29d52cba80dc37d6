/*
 * Checks that fields of separated text can be read, written and carried through both without
 * change. The reader returns how many characters it consumed, including a separator that follows
 * the field, and ReadRecord steps through a line by that count alone. The writer ends a field with
 * the separator and adds quotes where the reader would otherwise misread it. The last test joins
 * the two: written fields form a record, which ReadRecord must split into the same fields.
 */
#include "TextLib/CsvField.h"

#include <gtest/gtest.h>

#include "tests/TextLib/CanaryBuffer.h"
#include "tests/TextLib/GuardedText.h"

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// Reads the fields of one record up to its line end, as a caller would.
Fields ReadRecord(const std::string &line, char separator = ',')
{
    Fields fields;
    const int n = int(line.size());
    int pos = 0;
    for (;;) {
        char field[256];
        int length = -1;
        const int used = Csv_ReadFieldA(line.data() + pos, &length, field, sizeof field, n - pos,
                                        unsigned(separator));
        // The field is stored before the end test because a trailing separator leaves an empty
        // field behind: "a," gives "a" with 2 used, then "" with 0 used.
        fields.emplace_back(field, size_t(length));
        pos += used;
        // Another field follows only a consumed separator.
        if (used == 0 || line[pos - 1] != separator)
            return fields;
    }
}

TEST(CsvField, ReadsRecordsAsSpreadsheetsWriteThem)
{
    struct Case {
        // A std::string can hold a zero in the middle, which the last case needs: the field "b"
        // ends at the zero and 'c' is not read.
        std::string line;
        Fields fields;
    };
    const Case cases[] = {
        {"Name,Vorname,Ort\r\n", {"Name", "Vorname", "Ort"}},
        {"Müller,\"Hans, Peter\",\"Er sagte \"\"Hallo\"\"\"\r\n",
         {"Müller", "Hans, Peter", "Er sagte \"Hallo\""}},
        {"1,,3", {"1", "", "3"}},
        {"\"mehr\r\nzeilig\",x\n", {"mehr\r\nzeilig", "x"}},
        {"\" vorn\",hinten ,\"\"", {" vorn", "hinten ", ""}},
        {"a,", {"a", ""}},
        {"a,\r\n", {"a", ""}},
        {"\"offen", {"offen"}},
        {"\"", {""}},
        {"\"a\"b,c", {"a", "c"}},
        {"\"\"\"\"", {"\""}},
        {std::string("a,b\0c", 5), {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadRecord(c.line), c.fields) << c.line;
    EXPECT_EQ(ReadRecord("a;\"b;c\";d", ';'), (Fields{"a", "b;c", "d"}));
}

TEST(CsvField, ReadReportsConsumedAndCutsAtCapacity)
{
    char dest[16];
    int length = -1;
    EXPECT_EQ(Csv_ReadFieldA("\"a\"\"b\",c", &length, dest, 16, 8, ','), 7);
    EXPECT_STREQ(dest, "a\"b");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Csv_ReadFieldA("abc\r\n", &length, dest, 16, 5, ','), 3);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(Csv_ReadFieldA("abc", &length, dest, 16, 0, ','), 0);
    EXPECT_STREQ(dest, "");
    EXPECT_EQ(length, 0);

    CanaryBuffer<char> cut;
    // Capacity 4 keeps "abc" and the terminator, yet the count still covers the whole field and
    // its separator, 8 + 1, so a caller stays in step after a cut.
    EXPECT_EQ(Csv_ReadFieldA("\"abcdef\",x", &length, cut.units, 4, 10, ','), 9);
    EXPECT_STREQ(cut.units, "abc");
    EXPECT_EQ(length, 3);
    EXPECT_TRUE(cut.Intact(4));
    CanaryBuffer<char> none;
    EXPECT_EQ(Csv_ReadFieldA("ab,c", nullptr, none.units, 0, 4, ','), 3);
    EXPECT_TRUE(none.Intact(0));

    GuardedText guard;
    ASSERT_TRUE(guard.Ok());
    EXPECT_EQ(Csv_ReadFieldA(guard.Place("\"ab\"\""), &length, dest, 16, 5, ','), 5);
    EXPECT_STREQ(dest, "ab\"");
    EXPECT_EQ(Csv_ReadFieldA(guard.Place("\"a\"x"), &length, dest, 16, 4, ','), 4);
    EXPECT_EQ(Csv_ReadFieldA(guard.Place("ab"), &length, dest, 16, 2, ','), 2);

    wchar_t wide[8];
    EXPECT_EQ(Csv_ReadFieldW(L"\"\x20AC\"\"\";x", &length, wide, 8, 7, ';'), 6);
    EXPECT_EQ(std::wstring(wide), L"\x20AC\"");
}

TEST(CsvField, WritesFieldsQuotedWhereNeeded)
{
    struct Case {
        const char *text;
        // Room in dest, counting the terminator. The separator and closing quote are reserved
        // before text is stored, and a doubled quote is never split: a"b at size 6 drops the pair,
        // while size 7 holds it.
        int size;
        const char *expected;
    };
    const Case cases[] = {
        {"abc", 8, "abc,"},           {"a,b", 8, "\"a,b\","},      {" x", 8, "\" x\","},
        {"x\t", 8, "\"x\t\","},       {"a\"b", 8, "\"a\"\"b\","},  {"a\r\nb", 8, "\"a\r\nb\","},
        {"", 8, ","},                 {"abc", 4, "ab,"},           {"abc", 2, ","},
        {"abc", 1, ""},               {"a\"b", 6, "\"a\","},       {"a\"b", 7, "\"a\"\"\","},
        {"a,bcd", 6, "\"a,\","},      {"a,b", 3, ","},             {"a,b", 4, "\"\","},
    };
    for (const Case &c : cases) {
        CanaryBuffer<char> dest;
        // The count 40 is longer than these texts, so their terminators end them. The result
        // leaves out the written terminator.
        EXPECT_EQ(Csv_WriteFieldA(c.text, dest.units, c.size, 40, ','),
                  int(std::string(c.expected).size()))
            << c.text << " size " << c.size;
        EXPECT_EQ(std::string(dest.units), c.expected) << c.text << " size " << c.size;
        EXPECT_TRUE(dest.Intact(c.size)) << c.text << " size " << c.size;
    }
    char dest[16];
    EXPECT_EQ(Csv_WriteFieldA("abcdef", dest, 16, 3, ';'), 4);
    EXPECT_STREQ(dest, "abc;");
    EXPECT_EQ(Csv_WriteFieldA("a;b", dest, 16, 3, ';'), 6);
    EXPECT_STREQ(dest, "\"a;b\";");
    EXPECT_EQ(Csv_WriteFieldA("abc", dest, 16, 0, ','), 1);
    EXPECT_STREQ(dest, ",");

    wchar_t wide[16];
    // The euro sign is quoted although it is neither a blank, a quote nor a separator; "ab" below
    // stays bare.
    EXPECT_EQ(Csv_WriteFieldW(L"\x20AC", wide, 16, 1, ','), 4);
    EXPECT_EQ(std::wstring(wide), L"\"\x20AC\",");
    EXPECT_EQ(Csv_WriteFieldW(L"ab", wide, 16, 2, ','), 3);
    EXPECT_EQ(std::wstring(wide), L"ab,");
}

TEST(CsvField, WrittenFieldsReadBackUnchanged)
{
    const Fields fields = {"schlicht", "mit,Komma", "mit \"Zitat\"", " vorn", "hinten ",
                           "zwei\r\nZeilen", "", "\t", "\"", "Straße;Nr"};
    std::string line;
    for (const std::string &field : fields) {
        // The longest field has 11 characters, so even with all of them doubled it fits in 64 and
        // no cut can disturb the comparison.
        char dest[64];
        const int length = Csv_WriteFieldA(field.c_str(), dest, sizeof dest, int(field.size()), ',');
        line.append(dest, size_t(length));
    }
    line.back() = '\r'; // the record's line end replaces its last separator
    line += '\n';
    EXPECT_EQ(ReadRecord(line), fields) << line;
}

} // namespace
