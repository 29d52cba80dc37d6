// A benchmark's reader of a file through its handle.
#pragma once

#include "Editor/Doc/TextFile.h"

#include <windows.h>

// Reads from the handle's current position; the caller opens the handle and closes it.
class BenchFileReader : public TextByteReader {
public:
    explicit BenchFileReader(HANDLE file) : m_file(file) {}
    int Read(void *buffer, int count) override
    {
        DWORD got = 0;
        // A failed read gives 0, just as the end of the file does.
        return ReadFile(m_file, buffer, count, &got, nullptr) ? static_cast<int>(got) : 0;
    }
    // Success returns the new position, here 0.
    bool Rewind() override { return SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == 0; }

private:
    HANDLE m_file;
};
