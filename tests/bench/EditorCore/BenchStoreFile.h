// A benchmark's line store written to a file by the text writer, its lines
// handed over as the document hands them.
#pragma once

#include "Editor/Doc/TextFile.h"
#include "Editor/Edit/LineStore.h"

#include <windows.h>

namespace bench_store_file {

class StoreSource : public TextLineSource {
public:
    explicit StoreSource(const CLineStore &store) : m_store(store) {}
    int GetLineCount() override { return m_store.GetCount(); }
    const char *GetLineUtf8(int line, int &length) override { return m_store.GetLineText(line, &length); }

private:
    const CLineStore &m_store;
};

class FileWriter : public TextByteWriter {
public:
    explicit FileWriter(HANDLE file) : m_file(file) {}
    void Write(const void *data, int count) override
    {
        DWORD written = 0;
        if (!WriteFile(m_file, data, static_cast<DWORD>(count), &written, nullptr) ||
            written != static_cast<DWORD>(count))
            m_failed = true;
    }
    bool Failed() const { return m_failed; }

private:
    HANDLE m_file;
    bool m_failed = false;
};

} // namespace bench_store_file

// Writes the store's text in the format to a new file at `path`; false when
// the file cannot be made or written.
inline bool SaveStoreToFile(const CLineStore &store, const char *path, const TextFileFormat &format)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bench_store_file::StoreSource source(store);
    bench_store_file::FileWriter writer(file);
    const bool written = TextFile_Write(source, writer, format) && !writer.Failed();
    return CloseHandle(file) && written;
}
