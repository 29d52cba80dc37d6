/*
 * Lets the user type one integer into a modal dialog and converts between that number and its
 * text. SetValue renders the value into m_text before the dialog is shown, DoDataExchange carries
 * m_text to and from the edit field, and OnOK parses it back into m_value. The parser accepts each
 * notation SetValue can write, so an unedited text returns the same value.
 */
#include "WinKit/NumberInputDialog.h"

#include "Framework/DataExchange.h"
#include "TextLib/NumParse.h"
#include "WinKit/InputDialogLayout.h"

#include <string>

namespace {

// The value of a digit or letter (letters from 10 up), 127 for anything else.
int DigitValue(char c)
{
    unsigned code = static_cast<unsigned char>(c);
    return code < 128 ? DigitValueTable[code] : 127;
}

// The length of the run of digits of the base at text.
size_t DigitRun(const char *text, int base)
{
    size_t n = 0;
    while (DigitValue(text[n]) < base)
        ++n;
    return n;
}

// Digits of the base as an unsigned 32-bit number; too large gives 0xFFFFFFFF.
unsigned long Convert(const char *digits, int base)
{
    unsigned long long value = 0;
    for (; DigitValue(*digits) < base; ++digits) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(*digits));
        // Testing after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit sum cannot wrap however long the input is.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFul;
    }
    return static_cast<unsigned long>(value);
}

std::string InBase(unsigned value, unsigned base)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The body runs once even for zero, which gives "0"; digits come out lowest first, hence the
    // insertion at the front.
    do {
        text.insert(text.begin(), kDigits[value % base]);
        value /= base;
    } while (value);
    return text;
}

} // namespace

// Null, empty or digitless text gives 0, and anything after the digits is ignored: "12xyz" gives
// 12.
int NumberInput_Parse(const char *text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    int base = 10;
    // Prefixes win over suffixes: "0b1h" is binary 1, not hexadecimal B1.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    } else if (text[0] == '0' && (text[1] == 'o' || text[1] == 'O')) {
        base = 8;
        text += 2;
    } else if (text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        text += 2;
    } else {
        struct Suffix {
            int base;
            char lower, upper;
        } suffixes[] = {{16, 'h', 'H'}, {8, 'o', 'O'}, {2, 'b', 'B'}};
        // Hexadecimal must be tried first because b is also a hex digit: "1bh" gives 27, whereas
        // the binary test would stop at "1b" and give 1.
        for (const Suffix &s : suffixes) {
            size_t run = DigitRun(text, s.base);
            if (run && (text[run] == s.lower || text[run] == s.upper)) {
                base = s.base;
                break;
            }
        }
    }
    // Negated as 32 bits, so that "-2147483648" gives the smallest int.
    const unsigned value = static_cast<unsigned>(Convert(text, base));
    return static_cast<int>(negative ? 0u - value : value);
}

BEGIN_MESSAGE_MAP(CNumberInputDialog, CDialog)
END_MESSAGE_MAP()

CNumberInputDialog::CNumberInputDialog(CWnd *parent)
    : m_text("0"), m_value(0), m_focus(0), m_widthAdjust(0)
{
    InitModalIndirect(InputDialog_Template(false), parent);
}

CNumberInputDialog::~CNumberInputDialog() = default;

void CNumberInputDialog::SetValue(int value, int form)
{
    m_value = value;
    // All forms but the signed decimal show the two's complement bits: -1 becomes "0xFFFFFFFF",
    // which parses back to -1.
    auto bits = static_cast<unsigned>(value);
    std::string text;
    switch (form) {
    case NUMBER_FORM_DECIMAL:
        text = std::to_string(value);
        break;
    case NUMBER_FORM_HEX_PREFIX:
        text = "0x" + InBase(bits, 16);
        break;
    case NUMBER_FORM_BIN_PREFIX:
        text = "0b" + InBase(bits, 2);
        break;
    case NUMBER_FORM_OCT_PREFIX:
        text = "0o" + InBase(bits, 8);
        break;
    case NUMBER_FORM_HEX_SUFFIX:
        text = InBase(bits, 16) + "h";
        break;
    case NUMBER_FORM_BIN_SUFFIX:
        text = InBase(bits, 2) + "b";
        break;
    case NUMBER_FORM_OCT_SUFFIX:
        text = InBase(bits, 8) + "o";
        break;
    default:
        text = std::to_string(bits);
        break;
    }
    m_text = text.c_str();
}

void CNumberInputDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, INPUT_DIALOG_EDIT, m_text);
}

BOOL CNumberInputDialog::OnInitDialog()
{
    return InputDialog_Init(*this, NUMBER_INPUT_DIALOG_MARK, m_focus, m_widthAdjust, false, m_caption, m_prompt);
}

void CNumberInputDialog::OnOK()
{
    // A failed exchange leaves the dialog open and m_value unchanged.
    if (!UpdateData(TRUE))
        return;
    m_value = NumberInput_Parse(m_text);
    // Ends the dialog directly, as CDialog::OnOK would repeat the data exchange.
    EndDialog(IDOK);
}
