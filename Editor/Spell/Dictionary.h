// Word lists of the spell check.  A CDictionary holds one list of words,
// sorted byte-wise, either a binary word list file (extension "dic") used in
// place through a read-only mapping, or a plain text file of words read
// into the heap.  Dictionaries are named in HKEY_LOCAL_MACHINE
// "SOFTWARE\QW\Dictionary"; each names a main list ("Global") and a
// personal one ("Local").
//
// Binary word list file, little-endian:
//   0   8            "*QW_DIC\n"
//   8   4            N, the number of words
//   12  4 * (N + 1)  offsets of the words in the string area; entry N is
//                    the size of the string area
//   16 + 4 * N       the string area: the words, sorted, each followed by a
//                    zero byte
// Text word list: any 8-bit text; every byte below 0x21 separates words.  A
// list in UTF-8 (a byte order mark, or well-formed UTF-8 with bytes above
// 0x7F) is read as UTF-8: its words are held in windows-1252 like those of
// every other list, and words the code page cannot hold are left out.
#pragma once

#include "SysLib/MapFile.h"

#include <stdint.h>

#include <string>

const char DICT_MAGIC[] = "*QW_DIC\n";
const int DICT_MAGIC_SIZE = 8;
// Room for a list's path and its terminator: a longer path is refused.
const int DICT_PATH_MAX = MAX_PATH;

// CDictionary::flags.
const int DICT_HEAP_WORDS = 1; // a text list: the words live in heap copies
const int DICT_UTF8_FILE = 2;  // a text list read from UTF-8: added words are written in UTF-8

class CDictionary : public CMapFile {
public:
    CDictionary();
    ~CDictionary();

    int flags = 0;
    int sorted = 0;               // offsets in order and the first-letter index valid
    char *strings = nullptr;      // the words, each zero-terminated
    uint32_t *offsets = nullptr;  // one per word, into strings
    int count = 0;
    int stringSize = 0;           // bytes of the string area
    int offsetCapacity = 0;
    int firstIndex[256] = {};     // per first byte: index of its first word
    int firstCount[256] = {};     // per first byte: number of its words
    char path[DICT_PATH_MAX] = {};
};

// Loads the main ("Global", personal 0) or personal ("Local", personal 1)
// list of the dictionary `name` ("Default" when empty or null).  When
// `current` holds the same path (in any case) it is returned unchanged;
// otherwise it is freed, whether or not the new one loads.  Null when the
// dictionary, its list or its file is missing, the file is not a word list
// or the list's path is longer than DICT_PATH_MAX - 1 (DictListPathTooLong).
CDictionary *DictLoad(const char *name, CDictionary *current, int personal);
CDictionary *DictLoadMain(const char *name, CDictionary *current);
CDictionary *DictLoadPersonal(const char *name, CDictionary *current);
// Whether the registry names the main or personal list of the dictionary
// `name` by a path too long to be used; that path into `path` when given.
bool DictListPathTooLong(const char *name, int personal, std::string *path);

// Frees the heap words of a text list or closes the mapping of a binary
// one, then the object; 0 for null.
int DictFree(CDictionary *dictionary);
// 1 after sorting, 2 when already sorted, 0 for null.
int DictSort(CDictionary *dictionary);
// 1 when the word is in the list (a word starting with a digit always is).
int DictLookup(CDictionary *dictionary, const char *word);
int DictGetFirstIndex(const CDictionary *dictionary, int byte);
int DictGetFirstCount(const CDictionary *dictionary, int byte);
// The word at `index`, null outside the list.
const char *DictGetWord(const CDictionary *dictionary, int index);
// Adds a word (length < 0: zero-terminated, windows-1252) to a text list and
// appends it with a line feed to its file, in the file's own encoding; 1 when
// both succeeded.  A binary list
// refuses.
int DictAddWord(CDictionary *dictionary, const char *word, int length);
