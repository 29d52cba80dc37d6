// A digest of the bytes of a file, taken as they pass while the text is read
// or written, or by reading the file again: so a file whose change time
// alone moved can be told from one whose bytes changed, without a second
// copy of its text.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

// The 64-bit hash known as XXH64 (seed 0) of a stream of bytes fed in
// pieces of any size: the same bytes give the same digest however they
// were cut, other bytes another one but for a chance of 1 in 2^64.
class ByteDigest {
public:
    ByteDigest() { Reset(); }
    void Reset();
    void Add(const void *data, size_t count);
    uint64_t Value() const;
    uint64_t Length() const { return m_length; }

private:
    void AddStripe(const unsigned char *stripe);

    uint64_t m_lanes[4];
    unsigned char m_pending[32];
    size_t m_pendingCount;
    uint64_t m_length;
};

// What is known of the bytes of a file: their digest and count, where they
// were all read or written in one pass from the file's start.
struct FileDigest {
    bool known = false;
    uint64_t value = 0;
    uint64_t length = 0;

    static FileDigest Of(const ByteDigest &digest)
    {
        return FileDigest{true, digest.Value(), digest.Length()};
    }
    bool operator==(const FileDigest &other) const
    {
        return known && other.known && value == other.value && length == other.length;
    }
};

// Reads the open file from its start to its end, a block at a time; an
// unknown digest when it cannot be read.
FileDigest FileDigest_Read(HANDLE file);
