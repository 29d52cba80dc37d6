// The 8051 assembler scanner: instruction decoding, machine cycles, the
// list of called labels and procedures, margin annotations and the status
// text of a selection.
#include "Scan/Asm51.h"
#include "tests/Scan/ScanHarness.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace scantest;

namespace {

// The instruction set as the data sheet lists it: mnemonic, then its forms
// as "operands opcode" separated by ';'.  Rn stands for R0..R7 (added to
// the opcode), dir for an address, ~dir for a complemented bit, # for an
// immediate value, '-' for no operand.
const char *const instructionForms[] = {
    "RET: - 22",
    "RETI: - 32",
    "AJMP: # 01; dir 01",
    "ACALL: # 11; dir 11",
    "LJMP: # 02; dir 02",
    "LCALL: # 12; dir 12",
    "CALL: # 12; dir 12",
    "SJMP: # 80; dir 80",
    "JMP: @A+DPTR 73; # 02; dir 02",
    "JZ: # 60; dir 60",
    "JNZ: # 70; dir 70",
    "JC: # 40; dir 40",
    "JNC: # 50; dir 50",
    "JBC: dir,dir 10; dir,# 10",
    "JB: dir,dir 20; dir,# 20",
    "JNB: dir,dir 30; dir,# 30",
    "DJNZ: dir,dir D5; B,dir D5; dir,# D5; Rn,dir D8; Rn,# D8",
    "CJNE: A,# B4; A,dir B5; A,B B5; @R0,# B6; @R1,# B7; Rn,# B8",
    "SWAP: A C4",
    "RR: A 03",
    "RRC: A 13",
    "RL: A 23",
    "RLC: A 33",
    "DIV: A,B 84; AB 84",
    "MUL: A,B A4; AB A4",
    "INC: A 04; dir 05; B 05; @R0 06; @R1 07; Rn 08; DPTR A3",
    "DEC: A 14; dir 15; B 15; @R0 16; @R1 17; Rn 18",
    "DA: A D4",
    "ADD: A,# 24; A,dir 25; A,B 25; A,@R0 26; A,@R1 27; A,Rn 28",
    "ADDC: A,# 34; A,dir 35; A,B 35; A,@R0 36; A,@R1 37; A,Rn 38",
    "SUBB: A,# 94; A,dir 95; A,B 95; A,@R0 96; A,@R1 97; A,Rn 98",
    "ORL: dir,A 42; B,A 42; dir,# 43; B,# 43; A,# 44; A,dir 45; A,B 45; A,@R0 46; A,@R1 47; "
    "A,Rn 48; C,dir 72; C,~dir A0",
    "ANL: dir,A 52; B,A 52; dir,# 53; B,# 53; A,# 54; A,dir 55; A,B 55; A,@R0 56; A,@R1 57; "
    "A,Rn 58; C,dir 82; C,~dir B0",
    "XRL: dir,A 62; B,A 62; dir,# 63; B,# 63; A,# 64; A,dir 65; A,B 65; A,@R0 66; A,@R1 67; "
    "A,Rn 68",
    "CPL: dir B2; C B3; A F4",
    "MOV: A,# 74; dir,# 75; B,# 75; @R0,# 76; @R1,# 77; Rn,# 78; DPTR,# 90; dir,dir 85; "
    "B,dir 85; dir,B 85; B,B 85; dir,@R0 86; B,@R0 86; dir,@R1 87; B,@R1 87; dir,Rn 88; "
    "B,Rn 88; dir,C 92; C,dir A2; @R0,dir A6; @R0,B A6; @R1,dir A7; @R1,B A7; Rn,dir A8; "
    "Rn,B A8; A,dir E5; A,B E5; A,@R0 E6; A,@R1 E7; A,Rn E8; dir,A F5; B,A F5; @R0,A F6; "
    "@R1,A F7; Rn,A F8",
    "MOVC: A,@A+PC 83; A,@A+DPTR 93",
    "MOVX: A,@DPTR E0; @DPTR,A F0; A,@R0 E2; A,@R1 E3; @R0,A F2; @R1,A F3",
    "XCH: A,dir C5; A,B C5; A,@R0 C6; A,@R1 C7; A,Rn C8",
    "XCHD: A,@R0 D6; A,@R1 D7",
    "POP: dir D0; B D0",
    "PUSH: dir C0; B C0",
    "CLR: dir C2; C C3; A E4",
    "SETB: dir D2; C D3",
};

// Turns one operand pattern of the table into source text. Only "Rn" uses reg; a pattern that is
// no placeholder, such as "@A+DPTR", "AB" or "C", is returned as it stands and so reaches the
// decoder literally.
std::string SampleOperand(const std::string &form, int reg)
{
    // The table writes registers in upper case and the sample in lower case, so these forms pass
    // only if the decoder ignores case.
    if (form == "Rn")
        return "r" + std::to_string(reg);
    if (form == "dir")
        return "P1";
    if (form == "~dir")
        return "~P1.0";
    // A sum with a hexadecimal term, so every immediate form also needs the decoder to take an
    // expression and not just a plain number.
    if (form == "#")
        return "#0x10+1";
    return form;
}

int Decode(const std::string &line, uint8_t &opcode)
{
    // Preset so that a decoder reporting success without storing an opcode is noticed: among the
    // lines tested here only "MOV A,r6" (E8 + 6) really expects 0xEE.
    opcode = 0xEE;
    return Asm51DecodeLine(&opcode, line.data(), (int)line.size());
}

// Machine cycles from the data sheet: two for jumps, calls, returns, the
// data pointer, code and external memory, bit operations on C and moves
// between two memory operands; four for MUL and DIV; one otherwise.
int DataSheetCycles(int op)
{
    if (op == 0x84 || op == 0xA4)
        return 4;
    int low = op & 0x0F, high = op >> 4;
    // Column 1 holds the AJMP and ACALL opcodes, whose high digit varies with the target page.
    // Column 0 holds jumps, PUSH, POP and MOVX; NOP (0x00) is its one single-cycle member.
    if (low == 0x1 || (low == 0 && op != 0x00))
        return 2;
    // Two-cycle opcodes whose column also has one-cycle members, so each is named: 0x43 (ORL
    // dir,#) takes two but 0x44 (ORL A,#) one, and 0x92 (MOV dir,C) takes two but 0xA2 (MOV C,dir)
    // one.
    switch (op) {
    case 0x02: case 0x12: case 0x22: case 0x32: case 0x43: case 0x53: case 0x63: case 0x72:
    case 0x73: case 0x75: case 0x82: case 0x83: case 0x92: case 0x93: case 0xA3: case 0xD5:
    case 0xE2: case 0xE3: case 0xF2: case 0xF3:
        return 2;
    }
    // Runs at the end of a row: 85-8F and A6-AF are moves between memory operands, B4-BF is CJNE
    // and D8-DF is DJNZ on a register. 0xA5, which no table row yields, lies outside them and
    // counts one cycle.
    if ((high == 0x8 && low >= 5) || (high == 0xA && low >= 6) || (high == 0xB && low >= 4) ||
        (high == 0xD && low >= 8))
        return 2;
    return 1;
}

} // namespace

// Splits each table row into mnemonic and forms, builds a source line from each form and compares
// the decoded opcode with the one in the table.
TEST(Asm51, DecodesEveryFormOfEveryMnemonic)
{
    int forms = 0;
    for (const char *entry : instructionForms) {
        std::string row(entry);
        std::string mnemonic = row.substr(0, row.find(':'));
        std::stringstream list(row.substr(row.find(':') + 1));
        std::string form;
        while (std::getline(list, form, ';')) {
            std::stringstream parts(form);
            std::string operands, opcodeText;
            parts >> operands >> opcodeText;
            int expected = std::stoi(opcodeText, nullptr, 16);
            std::string first = operands.substr(0, operands.find(','));
            std::string second =
                operands.find(',') == std::string::npos ? "" : operands.substr(operands.find(',') + 1);
            // A form with Rn is tried with all eight registers, each adding its number to the
            // opcode: "MOV A,Rn" is E8, so r7 must give EF. Other forms run once.
            for (int reg = 0; reg < 8; ++reg) {
                bool registers = first == "Rn" || second == "Rn";
                if (!registers && reg > 0)
                    break;
                std::string line = "\t" + mnemonic + "\t";
                if (operands != "-")
                    line += SampleOperand(first, reg) +
                            (second.empty() ? "" : ", " + SampleOperand(second, reg));
                // The table lists only the first two operands of CJNE; without a jump target the
                // line would not decode.
                if (mnemonic == "CJNE")
                    line += ",LOOP";
                line += " ; comment";
                uint8_t opcode;
                ASSERT_EQ(Decode(line, opcode), 1) << line;
                EXPECT_EQ(opcode, expected + (registers ? reg : 0)) << line;
                ++forms;
            }
        }
    }
    // Guards against a table or splitting error that leaves the loops with few or no forms to
    // check, which would otherwise pass unnoticed.
    EXPECT_GT(forms, 200);
}

// The result is 1 for an instruction, 0 for a line holding only blanks or a comment, and -1 for
// other text. A label alone, ORG and a '$' line therefore give -1, not 0.
TEST(Asm51, LinesThatAreNoInstruction)
{
    const struct {
        const char *line;
        int result;
        int opcode;
    } cases[] = {
        {"MOV A,R7", 1, 0xEF},
        {"loop:   djnz R2 , loop", 1, 0xDA},
        {"  LOOP: ACALL SUB1", 1, 0x11},
        {"nop", 1, 0x00},
        {"MOV R1,R2", -1, 0},
        {"ORL C,~P1.0", 1, 0xA0},
        {"MOV ~P1.0,C", -1, 0},
        {"MOV C,~P1.0", -1, 0},
        {"CJNE A,#10,LOOP", 1, 0xB4},
        {"CJNE A,#1,", -1, 0},
        {"CJNE A,#1,#2", -1, 0},
        {"MOV A,#1,2", -1, 0},
        {"MOV A,@R2", 1, 0xE5},
        {"MOV A,~R1", -1, 0},
        {"MOV A,", -1, 0},
        {"MOV A B", -1, 0},
        {"RET A", -1, 0},
        {"ORG 0", -1, 0},
        {"LOOP:", -1, 0},
        {"", 0, 0},
        {"   \t", 0, 0},
        {"; comment", 0, 0},
        {"  ;", 0, 0},
        {"$INCLUDE(REG51.INC)", -1, 0},
    };
    for (const auto &entry : cases) {
        uint8_t opcode;
        EXPECT_EQ(Decode(entry.line, opcode), entry.result) << entry.line;
        // The opcode is checked only on success; the zeros in the other rows are fillers.
        if (entry.result == 1) {
            EXPECT_EQ(opcode, entry.opcode) << entry.line;
        }
    }
}

TEST(Asm51, CyclesOfEveryOpcode)
{
    for (int op = 0; op < 256; ++op)
        EXPECT_EQ(Asm51Cycles[op], DataSheetCycles(op)) << std::hex << op;
}

TEST(Asm51Scanner, QueryTurnsOnAnnotationsForTheSchemeA51)
{
    // The scheme name must match as a whole but in either case: "a51" counts, "A51X" does not.
    // Each name gets its own session, so sizes set by one query cannot satisfy the next check.
    ScanText text;
    for (const char *scheme : {"A51", "a51"}) {
        ScanSession session("ScanProcASM", text);
        EXPECT_EQ(session.Query(scheme), 0x935) << scheme;
        EXPECT_EQ(session.Request().bufferSize, 60);
        EXPECT_EQ(session.Request().lineLength, 40);
    }
    for (const char *scheme : {"", "ASM", "A51X", "C"}) {
        ScanSession session("ScanProcASM", text);
        EXPECT_EQ(session.Query(scheme), 5 | SCAN_CAP_TRACK_CHANGES) << scheme;
        EXPECT_EQ(session.Request().bufferSize, 60);
        EXPECT_EQ(session.Request().lineLength, 32);
    }
}

TEST(Asm51Scanner, AnnotatesTheMarginWithCycles)
{
    ScanText text({"MUL AB", "MOV A,#1", "SJMP LOOP", "ORG 0", "NOP", "DIV AB ; four", "LOOP:",
                   "", "MOV A,R7"});
    ScanSession session("ScanProcASM", text);
    session.Query("A51");
    session.Attach("A51");
    // Line numbers count from 1. An instruction adds '-' and its cycles; a line without one,
    // whether ORG, a lone label or empty, gets three blanks instead, so the width stays the same.
    const char *expected[] = {"1-4", "2-1", "3-2", "4   ", "5-1", "6-4", "7   ", "8   ", "9-1"};
    for (int line = 0; line < text.LineCount(); ++line)
        EXPECT_EQ(session.Annotate(line), expected[line]) << line;

    // The margin text never grows past its buffer.
    ScanRequest &request = session.Request();
    // Three characters and the terminator already fill the four bytes, so there is no room for the
    // cycles of MUL: the call must return 0 and leave the text alone.
    char small[4] = "123";
    // A named string, because the request keeps only a raw pointer to the text, which must stay
    // valid until the call.
    std::string lineText = "MUL AB";
    request.buffer = small;
    request.bufferSize = 4;
    request.lineText = lineText.data();
    request.lineLength = (int32_t)lineText.size();
    EXPECT_EQ(session.Call(SCAN_MODE_ANNOTATE), 0);
    EXPECT_STREQ(small, "123");
}

TEST(Asm51Scanner, StatusTextOfASelection)
{
    ScanText text({"; delay", "DELAY: MOV R2,#200", "LOOP:  DJNZ R2,LOOP", "       MUL AB",
                   "       NOP", "       RET", "       RET"});
    ScanSession session("ScanProcASM", text);
    session.Query("A51");
    session.Attach("A51");
    EXPECT_EQ(session.Status(3, 4), "");
    EXPECT_EQ(session.Selection(1, 0, 4, 0), "7 Zyklen") << "caret at column 0 leaves line 4 out";
    EXPECT_EQ(session.Selection(4, 0, 1, 0), "7 Zyklen") << "anchor below the caret";
    EXPECT_EQ(session.Selection(1, 0, 4, 3), "8 Zyklen");
    EXPECT_EQ(session.Selection(-5, 0, 2, 1), "3 Zyklen") << "a negative start counts from 0";
    EXPECT_EQ(session.Selection(5, 0, 40, 2), "4 Zyklen") << "reading stops past the text";
    // Leaving out the caret's line here leaves no line at all, and the text still reports zero
    // instead of staying empty.
    EXPECT_EQ(session.Selection(3, 2, 3, 0), "0 Zyklen") << "one line, caret at column 0";
    EXPECT_EQ(session.Selection(3, 0, 3, 2), "4 Zyklen");
}
