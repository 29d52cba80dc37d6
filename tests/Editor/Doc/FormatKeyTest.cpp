// The format key chosen by a file's name.
#include "Editor/Doc/FormatKey.h"

#include <gtest/gtest.h>

// Each row pairs a path with its expected key: a final .keep or .save, with a number before it, is
// skipped if another extension precedes it, a name without a dot gives # and the name, and a long
// key is cut to 31 characters, dot included.
TEST(FormatKey, FromPath)
{
    struct Case {
        const char *path;
        const char *key;
    } cases[] = {
        {"C:\\src\\main.cpp", ".cpp"},
        {"C:\\src\\Makefile", "#Makefile"},
        {"C:\\src.d\\Makefile", "#Makefile"},
        {"x.h.keep", ".h"},
        {"C:\\a\\a.c.3.save", ".c"},
        {"x.H.KEEP", ".H"},
        {"x.keep", ".keep"},
        {"C:\\d.x\\y.keep", ".keep"}, // the dot belongs to a folder name
        {"x.12.save", ".save"},
        {"x..keep", ".keep"},
        {"x.abcdefghijklmnopqrstuvwxyz0123456789.keep", ".abcdefghijklmnopqrstuvwxyz0123"},
        {".profile", "#profile"},
        {"C:/dir/.profile", ".profile"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatKey_FromPath(c.path), c.key) << c.path;
}
