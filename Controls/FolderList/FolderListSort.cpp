// CFolderList: the order of the results (sorting and sorted insertion).
#include "Controls/FolderList/FolderList.h"

#include "SysLib/FileInfo.h"
#include "TextLib/CaseMap.h"
#include "TextLib/StrCompare.h"

#include <shellapi.h>
#include <string.h>

namespace {

const char kFolderTypeName[] = "Dateiordner";

template <class T> int Order(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

// Groups: folders before files; among folders drives first and network
// items last, among network items links last.
int GroupOf(const FolderListEntry &entry)
{
    const bool network = (entry.mode & FLM_NETWORK) != 0;
    const int rank = network ? ((entry.mode & FLM_LINK) ? 3 : 2) : (entry.mode & FLM_DRIVE) ? 0 : 1;
    return (entry.mode & FILEINFO_DIRECTORY) ? rank : 4 + rank;
}

} // namespace

int CFolderList::CompareItems(void *list, const void *a, const void *b)
{
    return static_cast<CFolderList *>(list)->CompareEntries(a, b);
}

int CFolderList::CompareKeyWithItem(const void *key, const void *item, void *list)
{
    return static_cast<CFolderList *>(list)->CompareEntries(key, item);
}

// The type name that sorting compares: folders count as "Dateiordner",
// other entries ask the shell by extension once.
const char *CFolderList::SortTypeName(FolderListEntry *entry)
{
    if (IsFolderEntry(*entry) && !(entry->mode & FLM_NETWORK))
        return kFolderTypeName;
    const char *name = entry->typeName ? entry->typeName : GetTypeName(entry, SHGFI_USEFILEATTRIBUTES);
    return name ? name : "";
}

// a and b are item references: extra bytes, the entry, then the name.
int CFolderList::CompareEntries(const void *a, const void *b)
{
    // Type names and extensions are cached in the entries while comparing.
    FolderListEntry *ea = reinterpret_cast<FolderListEntry *>(static_cast<char *>(const_cast<void *>(a)) + extraSize);
    FolderListEntry *eb = reinterpret_cast<FolderListEntry *>(static_cast<char *>(const_cast<void *>(b)) + extraSize);
    const unsigned key = unsigned(sortKey) & 0xFF;
    const bool natural = (sortKey & FLS_NATURAL) != 0;
    auto compareTexts = [natural](const char *x, const char *y) {
        return natural ? Str_CompareNaturalNoCaseA(x, y) : Str_CompareNoCaseA(x, y);
    };
    int r = 0;
    if (!(sortKey & FLS_NO_GROUPS))
        r = GroupOf(*ea) - GroupOf(*eb);
    if (r == 0) {
        switch (key) {
        case FLS_TYPE: {
            const char *ta = SortTypeName(ea), *tb = SortTypeName(eb);
            r = ta == tb ? 0 : Str_CompareNoCaseA(ta, tb);
            break;
        }
        case FLS_CREATION:
            r = Order(ea->creation, eb->creation);
            break;
        case FLS_ACCESS:
            r = Order(ea->access, eb->access);
            break;
        case FLS_WRITE:
            r = Order(ea->write, eb->write);
            break;
        case FLS_SIZE:
            r = ea->sizeHigh != eb->sizeHigh ? Order(ea->sizeHigh, eb->sizeHigh) : Order(ea->size, eb->size);
            break;
        case FLS_DIRECTORY:
            r = compareTexts(ea->dirText, eb->dirText);
            break;
        case FLS_EXTENSION: {
            int la, lb;
            r = Str_CompareNoCaseA(GetExtension(ea, &la), GetExtension(eb, &lb));
            break;
        }
        case FLS_ATTRIBUTES:
            r = Order(ea->mode & 0x1FF, eb->mode & 0x1FF);
            break;
        case FLS_USER:
            r = Order(ea->userWord, eb->userWord);
            break;
        default:
            break;
        }
    }
    if (r == 0)
        r = compareTexts(FolderList_EntryName(ea), FolderList_EntryName(eb));
    if (r == 0 && key != FLS_DIRECTORY)
        r = compareTexts(ea->dirText, eb->dirText);
    return (sortKey & FLS_DESCENDING) ? -r : r;
}

// Where an item (not yet in the list) belongs in the current order: after
// its equals.  Folders usually arrive in order, so the end is tried first.
int CFolderList::SortedPosition(const void *item)
{
    int count = results.GetCount();
    if (count == 0 || CompareEntries(item, results.GetUserData(count - 1, nullptr)) >= 0)
        return count;
    return results.BinarySearchFnCtx(this, item, 0, count, BSEARCH_INSERT | BSEARCH_AFTER_LAST, CompareKeyWithItem);
}

DWORD CFolderList::Sort(int key, unsigned sortFlags)
{
    int count = results.GetCount();
    Notify(0, count, events.sort, true);
    sortKey = int((unsigned(key) & 0xFF) | (sortFlags & ~0xFFu & 0xFFFF));
    if (count >= 2)
        results.SortFieldCtx(CompareItems, this, 0, 0, count);
    DWORD previous = readState;
    // A pending partial read goes on where it stopped; otherwise the walk
    // starts again at the first result.
    if (readState != 0 && (readState == FL_STATE_ALL_READ || !(readState & FL_STATE_PARTIAL)))
        readState = 1;
    if (readState != 0)
        cursor = 0;
    int answer = Notify(0, count, events.sort, false);
    return callback ? DWORD(answer) : previous;
}
