/*
 * Computes the digest incrementally and applies it to an open file. Whole 32-byte stripes are
 * mixed into four lanes as they arrive, and a remainder of at most 31 bytes waits for the next
 * piece. Taking the value folds lanes, total length and remainder together without changing the
 * state, so more bytes can be added afterwards. The file reader feeds one block after another and
 * gives a known digest only once it has reached the end of the file.
 */
#include "Editor/Doc/FileDigest.h"

#include <string.h>

#include <memory>
#include <new>

namespace {

const uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
const uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
const uint64_t kPrime3 = 0x165667B19E3779F9ULL;
const uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
const uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

inline uint64_t RotateLeft(uint64_t value, int bits)
{
    // Valid for 1 to 63 bits; with 0 the right shift would be by 64, which is undefined.
    return (value << bits) | (value >> (64 - bits));
}

// The bytes in little-endian order: the order of every machine Windows
// runs on, so they are read as they lie.
inline uint64_t Read64(const unsigned char *p)
{
    uint64_t value;
    // Copied rather than cast, because p may lie at any address, aligned or not.
    memcpy(&value, p, sizeof value);
    return value;
}

// Widened to 64 bits so that the product with kPrime1 in Value() is not cut to 32.
inline uint64_t Read32(const unsigned char *p)
{
    uint32_t value;
    memcpy(&value, p, sizeof value);
    return value;
}

inline uint64_t Round(uint64_t lane, uint64_t input)
{
    lane += input * kPrime2;
    return RotateLeft(lane, 31) * kPrime1;
}

inline uint64_t MergeLane(uint64_t hash, uint64_t lane)
{
    hash ^= Round(0, lane);
    return hash * kPrime1 + kPrime4;
}

// Bytes read from a file at a time.
const DWORD kDigestBlock = 256 * 1024;

} // namespace

void ByteDigest::Reset()
{
    m_lanes[0] = kPrime1 + kPrime2;
    m_lanes[1] = kPrime2;
    m_lanes[2] = 0;
    m_lanes[3] = 0 - kPrime1;
    m_pendingCount = 0;
    m_length = 0;
}

void ByteDigest::AddStripe(const unsigned char *stripe)
{
    for (int lane = 0; lane < 4; ++lane)
        m_lanes[lane] = Round(m_lanes[lane], Read64(stripe + 8 * lane));
}

void ByteDigest::Add(const void *data, size_t count)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    m_length += count;
    // Strictly less, so a full buffer is never left pending: with 20 bytes waiting and 12 added,
    // the stripe is mixed at once and nothing remains.
    if (m_pendingCount + count < sizeof m_pending) {
        memcpy(m_pending + m_pendingCount, bytes, count);
        m_pendingCount += count;
        return;
    }
    if (m_pendingCount) {
        const size_t fill = sizeof m_pending - m_pendingCount;
        memcpy(m_pending + m_pendingCount, bytes, fill);
        AddStripe(m_pending);
        bytes += fill;
        count -= fill;
        m_pendingCount = 0;
    }
    for (; count >= sizeof m_pending; bytes += sizeof m_pending, count -= sizeof m_pending)
        AddStripe(bytes);
    memcpy(m_pending, bytes, count);
    m_pendingCount = count;
}

uint64_t ByteDigest::Value() const
{
    uint64_t hash;
    // Below 32 bytes no stripe has reached the lanes, so they are left out.
    if (m_length >= sizeof m_pending) {
        hash = RotateLeft(m_lanes[0], 1) + RotateLeft(m_lanes[1], 7) + RotateLeft(m_lanes[2], 12) +
               RotateLeft(m_lanes[3], 18);
        for (uint64_t lane : m_lanes)
            hash = MergeLane(hash, lane);
    } else {
        hash = kPrime5;
    }
    hash += m_length;
    const unsigned char *p = m_pending;
    size_t left = m_pendingCount;
    // The 0 to 31 pending bytes go in as eights, then one four, then singles: 15 bytes make one
    // eight, one four and three singles.
    for (; left >= 8; p += 8, left -= 8)
        hash = RotateLeft(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
    if (left >= 4) {
        hash = RotateLeft(hash ^ Read32(p) * kPrime1, 23) * kPrime2 + kPrime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left)
        hash = RotateLeft(hash ^ *p * kPrime5, 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

FileDigest FileDigest_Read(HANDLE file)
{
    // The handle's file position is moved to the start here and is not put back.
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return FileDigest();
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kDigestBlock]);
    if (!block)
        return FileDigest();
    ByteDigest digest;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, block.get(), kDigestBlock, &got, nullptr))
            return FileDigest();
        // A successful read of zero bytes is the end of the file, so an empty file has a known
        // digest of length 0.
        if (got == 0)
            return FileDigest::Of(digest);
        digest.Add(block.get(), got);
    }
}
