// The 8051 instruction table: mnemonics with their operand forms, and the
// machine cycles of every opcode.
#include "Scan/Asm51.h"

#include "Scan/ScanText.h"

#include "TextLib/CaseMap.h"

#include <cstring>

namespace {

// Operand names; the index is the operand code.  Codes 0 to 7 are the
// registers, codes 8 to 17 give the operand kinds 1 to 10.
const char *const Asm51Operands[18] = {"R0", "R1", "R2", "R3", "R4",      "R5",     "R6",
                                       "R7", "A",  "B",  "C",  "@R0",     "@R1",    "@A+PC",
                                       "@A+DPTR",  "@DPTR",    "DPTR",    "AB"};

// Operand kinds: the key of a form is first kind * 16 + second kind.
enum : uint8_t {
    Rn = 0, // R0..R7, the register number is added to the opcode
    // Kinds 1 to 10 are the operand codes 8 to 17 minus 7, so these values must keep the order of
    // Asm51Operands: '@R0' has code 11 and becomes kind 4.
    A_ = 1,
    B_ = 2,
    C_ = 3,
    AtR0 = 4,
    AtR1 = 5,
    AtAPC = 6,
    AtADPTR = 7,
    AtDPTR = 8,
    DPTR_ = 9,
    AB_ = 10,
    DIR = 12,  // an address or label expression
    NDIR = 13, // '~' and an expression: a complemented bit
    IMM = 14,  // '#' and an expression
    // The highest value four bits can hold; it fills the place of an absent operand, so a form
    // without operands has the key 0xFF.
    NONE = 15,
};

// Packs two kinds into one byte, which works because no kind exceeds 15. Key(A_, IMM) is 1 * 16 +
// 14 = 0x1E. Only the pair Rn, Rn gives 0, the value that ends a pattern, so no form may use that
// pair.
constexpr uint8_t Key(uint8_t first, uint8_t second = NONE)
{
    return (uint8_t)(first * 16 + second);
}

// Each pattern is a list of (key, opcode) pairs ended by a zero byte.
struct Mnemonic {
    const char *name;
    const uint8_t *pattern;
};

// Appends the zero that stops the decoder's search. The search tests only the key of each pair, so
// the arguments must come in complete pairs.
#define FORMS(name, ...) const uint8_t name[] = {__VA_ARGS__, 0}

// The decoder recognises NOP by the address of this array, so no other mnemonic may point to it.
const uint8_t nopForms[] = {0};
FORMS(retForms, Key(NONE), 0x22);
FORMS(retiForms, Key(NONE), 0x32);
// The opcode is the bare 0x01, without the address bits that AJMP carries in its top three bits.
// The cycle count does not depend on them: each opcode from 0x01 to 0xF1 that ends in 1 has two
// cycles in Asm51Cycles.
FORMS(ajmpForms, Key(IMM), 0x01, Key(DIR), 0x01);
FORMS(acallForms, Key(IMM), 0x11, Key(DIR), 0x11);
FORMS(ljmpForms, Key(IMM), 0x02, Key(DIR), 0x02);
FORMS(lcallForms, Key(IMM), 0x12, Key(DIR), 0x12);
FORMS(sjmpForms, Key(IMM), 0x80, Key(DIR), 0x80);
// With a plain address JMP gives the opcode of LJMP; only '@A+DPTR' selects the indirect jump
// 0x73.
FORMS(jmpForms, Key(AtADPTR), 0x73, Key(IMM), 0x02, Key(DIR), 0x02);
FORMS(jzForms, Key(IMM), 0x60, Key(DIR), 0x60);
FORMS(jnzForms, Key(IMM), 0x70, Key(DIR), 0x70);
FORMS(jcForms, Key(IMM), 0x40, Key(DIR), 0x40);
FORMS(jncForms, Key(IMM), 0x50, Key(DIR), 0x50);
FORMS(jbcForms, Key(DIR, DIR), 0x10, Key(DIR, IMM), 0x10);
FORMS(jbForms, Key(DIR, DIR), 0x20, Key(DIR, IMM), 0x20);
FORMS(jnbForms, Key(DIR, DIR), 0x30, Key(DIR, IMM), 0x30);
// B is a register with a direct address, so here and in the forms below it shares the opcode of
// DIR. It needs a key of its own because Classify finds it by name.
FORMS(djnzForms, Key(DIR, DIR), 0xD5, Key(B_, DIR), 0xD5, Key(DIR, IMM), 0xD5, Key(Rn, DIR), 0xD8,
      Key(Rn, IMM), 0xD8);
// Only the first two operands form the key. The jump target is checked by the decoder and has no
// part in choosing the opcode.
FORMS(cjneForms, Key(A_, IMM), 0xB4, Key(A_, DIR), 0xB5, Key(A_, B_), 0xB5, Key(AtR0, IMM), 0xB6,
      Key(AtR1, IMM), 0xB7, Key(Rn, IMM), 0xB8);
FORMS(swapForms, Key(A_), 0xC4);
FORMS(rrForms, Key(A_), 0x03);
FORMS(rrcForms, Key(A_), 0x13);
FORMS(rlForms, Key(A_), 0x23);
FORMS(rlcForms, Key(A_), 0x33);
FORMS(divForms, Key(A_, B_), 0x84, Key(AB_), 0x84);
FORMS(mulForms, Key(A_, B_), 0xA4, Key(AB_), 0xA4);
FORMS(incForms, Key(A_), 0x04, Key(DIR), 0x05, Key(B_), 0x05, Key(AtR0), 0x06, Key(AtR1), 0x07,
      Key(Rn), 0x08, Key(DPTR_), 0xA3);
FORMS(decForms, Key(A_), 0x14, Key(DIR), 0x15, Key(B_), 0x15, Key(AtR0), 0x16, Key(AtR1), 0x17,
      Key(Rn), 0x18);
FORMS(daForms, Key(A_), 0xD4);
// The operand forms of these instructions lie at fixed distances from the immediate form. ADD A,R3
// is 0x24 + 4 from the table plus register 3, which makes 0x2B.
#define ARITHMETIC(name, base)                                                                   \
    FORMS(name, Key(A_, IMM), base, Key(A_, DIR), base + 1, Key(A_, B_), base + 1, Key(A_, AtR0), \
          base + 2, Key(A_, AtR1), base + 3, Key(A_, Rn), base + 4)
ARITHMETIC(addForms, 0x24);
ARITHMETIC(addcForms, 0x34);
ARITHMETIC(subbForms, 0x94);
// As above, but starting at the form that writes A to a direct address: ANL A,R2 is 0x52 + 6 + 2 =
// 0x5A. The trailing arguments take the forms on the carry bit and must hold at least one pair.
#define LOGIC(name, base, ...)                                                                    \
    FORMS(name, Key(DIR, A_), base, Key(B_, A_), base, Key(DIR, IMM), base + 1, Key(B_, IMM),     \
          base + 1, Key(A_, IMM), base + 2, Key(A_, DIR), base + 3, Key(A_, B_), base + 3,         \
          Key(A_, AtR0), base + 4, Key(A_, AtR1), base + 5, Key(A_, Rn), base + 6, __VA_ARGS__)
LOGIC(orlForms, 0x42, Key(C_, DIR), 0x72, Key(C_, NDIR), 0xA0);
LOGIC(anlForms, 0x52, Key(C_, DIR), 0x82, Key(C_, NDIR), 0xB0);
FORMS(xrlForms, Key(DIR, A_), 0x62, Key(B_, A_), 0x62, Key(DIR, IMM), 0x63, Key(B_, IMM), 0x63,
      Key(A_, IMM), 0x64, Key(A_, DIR), 0x65, Key(A_, B_), 0x65, Key(A_, AtR0), 0x66,
      Key(A_, AtR1), 0x67, Key(A_, Rn), 0x68);
FORMS(cplForms, Key(DIR), 0xB2, Key(C_), 0xB3, Key(A_), 0xF4);
// DIR stands for byte and bit addresses alike; the other operand decides which is meant. With C on
// either side the bit moves 0x92 and 0xA2 are chosen, with A the byte moves 0xF5 and 0xE5. Each
// key occurs once, so the order of the pairs does not matter.
FORMS(movForms, Key(A_, IMM), 0x74, Key(DIR, IMM), 0x75, Key(B_, IMM), 0x75, Key(AtR0, IMM), 0x76,
      Key(AtR1, IMM), 0x77, Key(Rn, IMM), 0x78, Key(DPTR_, IMM), 0x90, Key(DIR, DIR), 0x85,
      Key(B_, DIR), 0x85, Key(DIR, B_), 0x85, Key(B_, B_), 0x85, Key(DIR, AtR0), 0x86,
      Key(B_, AtR0), 0x86, Key(DIR, AtR1), 0x87, Key(B_, AtR1), 0x87, Key(DIR, Rn), 0x88,
      Key(B_, Rn), 0x88, Key(DIR, C_), 0x92, Key(C_, DIR), 0xA2, Key(AtR0, DIR), 0xA6,
      Key(AtR0, B_), 0xA6, Key(AtR1, DIR), 0xA7, Key(AtR1, B_), 0xA7, Key(Rn, DIR), 0xA8,
      Key(Rn, B_), 0xA8, Key(A_, DIR), 0xE5, Key(A_, B_), 0xE5, Key(A_, AtR0), 0xE6,
      Key(A_, AtR1), 0xE7, Key(A_, Rn), 0xE8, Key(DIR, A_), 0xF5, Key(B_, A_), 0xF5,
      Key(AtR0, A_), 0xF6, Key(AtR1, A_), 0xF7, Key(Rn, A_), 0xF8);
FORMS(movcForms, Key(A_, AtAPC), 0x83, Key(A_, AtADPTR), 0x93);
FORMS(movxForms, Key(A_, AtDPTR), 0xE0, Key(AtDPTR, A_), 0xF0, Key(A_, AtR0), 0xE2,
      Key(A_, AtR1), 0xE3, Key(AtR0, A_), 0xF2, Key(AtR1, A_), 0xF3);
FORMS(xchForms, Key(A_, DIR), 0xC5, Key(A_, B_), 0xC5, Key(A_, AtR0), 0xC6, Key(A_, AtR1), 0xC7,
      Key(A_, Rn), 0xC8);
FORMS(xchdForms, Key(A_, AtR0), 0xD6, Key(A_, AtR1), 0xD7);
FORMS(popForms, Key(DIR), 0xD0, Key(B_), 0xD0);
FORMS(pushForms, Key(DIR), 0xC0, Key(B_), 0xC0);
FORMS(clrForms, Key(DIR), 0xC2, Key(C_), 0xC3, Key(A_), 0xE4);
FORMS(setbForms, Key(DIR), 0xD2, Key(C_), 0xD3);

// The bound must match the number of rows. A surplus element would be zero-filled, and
// FindMnemonic would pass its null name to strlen. CALL shares the forms of LCALL.
const Mnemonic Asm51Mnemonics[45] = {
    {"NOP", nopForms},     {"RET", retForms},     {"RETI", retiForms},   {"AJMP", ajmpForms},
    {"ACALL", acallForms}, {"LJMP", ljmpForms},   {"LCALL", lcallForms}, {"CALL", lcallForms},
    {"SJMP", sjmpForms},   {"JMP", jmpForms},     {"JZ", jzForms},       {"JNZ", jnzForms},
    {"JC", jcForms},       {"JNC", jncForms},     {"JBC", jbcForms},     {"JB", jbForms},
    {"JNB", jnbForms},     {"DJNZ", djnzForms},   {"CJNE", cjneForms},   {"SWAP", swapForms},
    {"RR", rrForms},       {"RRC", rrcForms},     {"RL", rlForms},       {"RLC", rlcForms},
    {"DIV", divForms},     {"MUL", mulForms},     {"INC", incForms},     {"DEC", decForms},
    {"DA", daForms},       {"ADD", addForms},     {"ADDC", addcForms},   {"SUBB", subbForms},
    {"ORL", orlForms},     {"ANL", anlForms},     {"XRL", xrlForms},     {"CPL", cplForms},
    {"MOV", movForms},     {"MOVC", movcForms},   {"MOVX", movxForms},   {"XCH", xchForms},
    {"XCHD", xchdForms},   {"POP", popForms},     {"PUSH", pushForms},   {"CLR", clrForms},
    {"SETB", setbForms},
};

// Characters of operand texts.
constexpr uint32_t ARITH = CC_PLUS | CC_STAR | CC_SLASH;
// Blanks are part of the run, so '#BASE + 2' is read in one step up to the comma, comment or line
// end, and no blanks remain to be skipped after it.
constexpr uint32_t IMMEDIATE_RUN = SCAN_IDENT | SCAN_BLANK | ARITH | CC_MINUS;

// The lengths are compared first, so 'MOV' does not match the start of 'MOVX'.
bool SameWord(const char *text, int length, const char *word)
{
    return (int)std::strlen(word) == length && Str_CompareNoCaseNA(text, word, length) == 0;
}

// The length test must come first: it keeps text[pos] from being read past the end, or through a
// null text of length 0.
bool EndsLine(const char *text, int pos, int length)
{
    return pos >= length || text[pos] == ';' || text[pos] == '\n' || text[pos] == '\r';
}

// An operand: its kind, and the register number for a register.
struct Operand {
    uint8_t kind;
    // Stays 0 for every kind but Rn, so the decoder can add it to any opcode.
    int reg;
};

// Classifies a non-empty operand text: a name of the operand table, or an
// expression.  A complemented operand must be an expression.
bool Classify(const char *text, int length, bool complemented, Operand &operand)
{
    for (int code = 0; code < 18; ++code) {
        if (SameWord(text, length, Asm51Operands[code])) {
            // A '~' before a register or another reserved name has no meaning, so '~A' is refused,
            // not taken for a label.
            if (complemented)
                return false;
            operand.kind = code < 8 ? (uint8_t)Rn : (uint8_t)(code - 7);
            operand.reg = code < 8 ? code : 0;
            return true;
        }
    }
    operand.kind = complemented ? NDIR : DIR;
    operand.reg = 0;
    return true;
}

// Reads an operand at `pos`: '#' and an expression, or an optional '~' (when
// allowed), an optional '@', a run of the body characters and an optional
// '.' part.  Moves `pos` past it and the blanks after it.
bool ReadOperand(const char *text, int length, int &pos, uint32_t body, bool allowTilde,
                 Operand &operand)
{
    if (pos < length && text[pos] == '#') {
        // Only the kind matters for the opcode, so the expression is skipped without being
        // evaluated.
        pos = Scan_SkipClass(text, pos + 1, length, IMMEDIATE_RUN);
        operand.kind = IMM;
        operand.reg = 0;
        return true;
    }
    bool complemented = allowTilde && pos < length && text[pos] == '~';
    if (complemented)
        ++pos;
    // The start lies after '~' but before '@': the table names include the '@', while the
    // complement travels separately as a flag.
    int start = pos;
    bool indirect = pos < length && text[pos] == '@';
    if (indirect)
        ++pos;
    pos = Scan_SkipClass(text, pos, length, body);
    // Takes a bit number into the operand: 'ACC.7' is one text, matches no table name and becomes
    // DIR.
    if (pos < length && text[pos] == '.')
        pos = Scan_SkipClass(text, pos + 1, length, SCAN_IDENT | ARITH);
    // Measured before the blanks are skipped, as a trailing blank would spoil the comparison with
    // the table names.
    int operandLength = pos - start;
    pos = Scan_SkipClass(text, pos, length, SCAN_BLANK);
    if (operandLength == 0 || (operandLength == 1 && indirect)) {
        // An empty expression is accepted only after '@'.
        if (!indirect)
            return false;
        operand.kind = complemented ? NDIR : DIR;
        operand.reg = 0;
        return true;
    }
    return Classify(text + start, operandLength, complemented, operand);
}

// An empty word finds nothing, since no name is empty; a label with no instruction after it ends
// up here.
const Mnemonic *FindMnemonic(const char *word, int length)
{
    for (const Mnemonic &mnemonic : Asm51Mnemonics) {
        if (SameWord(word, length, mnemonic.name))
            return &mnemonic;
    }
    return nullptr;
}

} // namespace

// Indexed by the opcode that Asm51DecodeLine stores. Only DIV (0x84) and MUL (0xA4) take 4 cycles.
// A const array is local to its source file by default; the extern declaration in the included
// header makes this one visible outside.
const uint8_t Asm51Cycles[256] = {
    // 0x00
    1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x10
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x20
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x30
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x40
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x50
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x60
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x70
    2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0x80
    2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // 0x90
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0xA0
    2, 2, 1, 2, 4, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // 0xB0
    2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    // 0xC0
    2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0xD0
    2, 2, 1, 1, 1, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
    // 0xE0
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // 0xF0
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};

// Skips an optional label, looks up the mnemonic, reduces the operands to kinds and searches the
// mnemonic's forms for their key. 'loop: DJNZ R3,loop' gives the kinds Rn and DIR, key 0x0C, and
// the opcode 0xD8 + 3 = 0xDB. The opcode is written only when the result is 1, so callers must
// test the result before using it.
int Asm51DecodeLine(uint8_t *opcode, const char *text, int length)
{
    if (!text || length < 0)
        length = 0;
    int pos = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    int word = pos;
    pos = Scan_SkipClass(text, pos, length, SCAN_IDENT);
    if (pos == word)
        return EndsLine(text, pos, length) ? 0 : -1;
    int wordEnd = pos;
    pos = Scan_SkipClass(text, pos, length, SCAN_BLANK);
    // A colon shows that the word just read was a label, so the mnemonic is read again from behind
    // it. Without a colon the first word must itself be the mnemonic.
    if (pos < length && text[pos] == ':') {
        word = Scan_SkipClass(text, pos + 1, length, SCAN_BLANK);
        wordEnd = Scan_SkipClass(text, word, length, SCAN_IDENT);
        pos = Scan_SkipClass(text, wordEnd, length, SCAN_BLANK);
    }
    const Mnemonic *mnemonic = FindMnemonic(text + word, wordEnd - word);
    if (!mnemonic)
        return -1;
    // NOP has no operand form in the table (its opcode is the pattern end);
    // it is an instruction of one cycle all the same.
    if (mnemonic->pattern == nopForms) {
        if (!EndsLine(text, pos, length))
            return -1;
        *opcode = 0x00;
        return 1;
    }

    // Operands that are not read stay NONE, which lets RET match Key(NONE) and 'INC A' match
    // Key(A_).
    Operand first = {NONE, 0}, second = {NONE, 0};
    if (!EndsLine(text, pos, length)) {
        // The first operand may hold neither '~' nor '-'; a minus ends its run and then fails the
        // comma test below.
        if (!ReadOperand(text, length, pos, SCAN_IDENT | ARITH, false, first))
            return -1;
        if (!EndsLine(text, pos, length)) {
            if (text[pos] != ',')
                return -1;
            pos = Scan_SkipClass(text, pos + 1, length, SCAN_BLANK);
            // An empty second operand fails here, so 'MOV A,' is malformed.
            if (!ReadOperand(text, length, pos, SCAN_IDENT | ARITH | CC_MINUS, true, second))
                return -1;
            if (!EndsLine(text, pos, length)) {
                // Only CJNE has a third operand, its jump target.
                if (text[pos] != ',' || std::strcmp(mnemonic->name, "CJNE") != 0)
                    return -1;
                pos = Scan_SkipClass(text, pos + 1, length, SCAN_BLANK);
                if (pos >= length || text[pos] == '#')
                    return -1;
                pos = Scan_SkipClass(text, pos + 1, length, IMMEDIATE_RUN);
                if (!EndsLine(text, pos, length))
                    return -1;
            }
        }
    }
    // This pair would give the key 0, the end mark of the patterns, and would leave two register
    // numbers for one opcode.
    if (first.kind == Rn && second.kind == Rn)
        return -1;
    uint8_t key = Key(first.kind, second.kind);
    // At most one operand is a register by now. If neither is, second.reg is 0 and the opcode
    // stays as listed.
    int reg = first.kind == Rn ? first.reg : second.reg;
    for (const uint8_t *form = mnemonic->pattern; *form; form += 2) {
        if (form[0] == key) {
            *opcode = (uint8_t)(form[1] + reg);
            return 1;
        }
    }
    // Operands that are well formed singly can still make no instruction: 'MOV C,A' has key 0x31,
    // which movForms does not list.
    return -1;
}
