// Decoding of 8051 assembler lines into opcodes and machine cycles.
#pragma once

#include <cstdint>

// Machine cycles of every opcode (1, 2 or 4).
extern const uint8_t Asm51Cycles[256];

// Decodes one source line of `length` bytes.  Returns 1 and stores the
// opcode when the line holds an instruction, 0 for an empty or comment line,
// -1 for anything else (a directive, a label alone, a malformed operand).
int Asm51DecodeLine(uint8_t *opcode, const char *text, int length);
