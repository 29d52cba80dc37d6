// Class test of a single character against a mask of CC_ bits.
#pragma once

#include <stdint.h>

#include "TextLib/CharClass.h"

// The class bits of `ch` under `mask`: non-zero when the character belongs to
// one of the mask's classes.  Only the low byte of `ch` indexes the table, so
// a plain (possibly signed) char is looked up as its Latin-1 byte value.
inline uint32_t Char_InClass(unsigned ch, uint32_t mask)
{
    return CharClassTable[ch & 0xFF] & mask;
}
