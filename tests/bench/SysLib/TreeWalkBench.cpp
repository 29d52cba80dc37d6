// Benchmark of the tree walker: walking trees of 2,500, 5,000 and 10,000
// files (100 files per folder, folders two levels deep) with an include and
// an exclude list.  The time per file should stay flat as the tree grows.
// Prints figures; never fails on a time.
#include "tests/bench/BenchClock.h"
#include "SysLib/FileSystem.h"
#include "SysLib/TreeWalk.h"

#include <windows.h>

#include <stdio.h>

#include <string>

namespace {

const int kFilesPerFolder = 100;
const int kFoldersPerGroup = 10;

bool MakeTree(const std::string &root, int files)
{
    if (!CreateDirectoryA(root.c_str(), nullptr))
        return false;
    for (int i = 0; i < files; ++i) {
        int folder = i / kFilesPerFolder;
        std::string group = root + "\\g" + std::to_string(folder / kFoldersPerGroup);
        std::string dir = group + "\\d" + std::to_string(folder);
        if (i % kFilesPerFolder == 0) {
            CreateDirectoryA(group.c_str(), nullptr);
            if (!CreateDirectoryA(dir.c_str(), nullptr))
                return false;
        }
        std::string name = dir + "\\file" + std::to_string(i) + (i % 2 ? ".c" : ".h");
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
    }
    return true;
}

void Measure(const std::string &base, int files)
{
    std::string root = base + "qw_treewalk_bench_" + std::to_string(files);
    Tree_DeleteA(root.c_str(), 0);
    if (!MakeTree(root, files)) {
        printf("cannot make the tree %s\n", root.c_str());
        return;
    }
    const int kRounds = 5;
    int found = 0;
    LARGE_INTEGER start = BenchNow();
    for (int round = 0; round < kRounds; ++round) {
        TreeWalk walk = {};
        walk.include = "*.c;*.h";
        walk.exclude = "file1*";
        found = Tree_WalkA(TREE_RECURSE, root.c_str(), &walk);
    }
    double seconds = SecondsSince(start) / kRounds;
    printf("%6d files: %3d ms per walk, %5.2f us per file (%d selected)\n", files,
           int(seconds * 1000), seconds * 1e6 / files, found);
    Tree_DeleteA(root.c_str(), 0);
}

} // namespace

int main()
{
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    for (int files : {2500, 5000, 10000})
        Measure(folder, files);
    return 0;
}
