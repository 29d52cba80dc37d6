#pragma once
#include <cstddef>

// While an object of this class lives, every heap request of the test
// program (malloc, calloc and realloc) of at least `minimum` bytes fails, as
// when memory runs out.  This makes out-of-memory paths testable in the
// 32-bit and the 64-bit build alike, where a merely huge request would
// succeed.
class CAllocFailure {
public:
    explicit CAllocFailure(size_t minimum);
    ~CAllocFailure();
    CAllocFailure(const CAllocFailure &) = delete;
    CAllocFailure &operator=(const CAllocFailure &) = delete;
};
