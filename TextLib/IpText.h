// IP address text: reading and writing IPv4 and IPv6 addresses, with mask
// lengths, prefixes and ports, "::" compression and brackets.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Flags of the readers and writers (where they apply).
enum : unsigned {
    IP_BLANK_BEFORE = 0x01, // readers: skip blanks and tabs before; writers: write a blank
    IP_BLANK_AFTER = 0x02,  // readers: skip (and count) blanks and tabs after; writers: a blank
    IP_SUFFIX = 0x04,       // a '/' and a mask length or prefix
    IP_HOST_ORDER = 0x08,   // readers and IPv4 writers: addresses as machine numbers
    IP_BRACKETS = 0x10,     // readers: the address may stand in '[' ']'; IPv6 writer: brackets
    IP_PORT = 0x20,         // IPv4 reader: the suffix number unchanged, not a mask;
                            // writers: a ':' and the number as a port (IPv6 in brackets)
    IP_READ_PORT = 0x40,    // readers: the suffix is ':' and a port instead of '/'
};

// Kind bits of Ip_CheckA/W, above the count of characters.
enum : uint32_t {
    IP_KIND_V4 = 0x10000,
    IP_KIND_V6 = 0x20000,
    IP_KIND_PORT = 0x40000,   // a port follows
    IP_KIND_SUFFIX = 0x80000, // a '/' suffix follows
    IP_KIND_BRACKETS = 0x100000,
    IP_CHECK_COUNT_MASK = 0xFFFF,
};

// An IPv6 address: eight 16-bit groups, most significant byte first (or
// machine 16-bit values when read with IP_HOST_ORDER).  IPv4 addresses are
// held IPv4-mapped (::FFFF:a.b.c.d); a record whose first four bytes hold
// IP_V4_TAG as a machine number holds an IPv4 address in bytes 4 to 7.  An
// invalid address is 16 bytes 0xFF.
struct IpAddress16 {
    uint8_t bytes[16];
};
constexpr uint32_t IP_V4_TAG = 0xD93B3BD9;

// Longest text a writer produces, the terminator included; the static forms
// rotate through eight buffers of this size (one set for the 8-bit and one
// for the UTF-16 forms), so a returned text lasts for seven more calls.
// They are for single-threaded use.
constexpr int IP_TEXT_MAX = 64;

// IPv4: four decimal numbers 0-255 separated by '.', then with IP_SUFFIX a
// '/' and a mask length, or with IP_READ_PORT a ':' and a port.  `address`
// receives the 4 bytes (all ones when invalid); `number` the mask (all ones
// without a suffix, when invalid or above 32), or with IP_PORT or
// IP_READ_PORT the suffix number unchanged.  Both may be null.  Returns the
// characters read; reading stops where the text stops being an address.
int Ip_ParseV4A(const char *text, uint32_t *address, uint32_t *number, unsigned flags);
int Ip_ParseV4W(const wchar_t *text, uint32_t *address, uint32_t *number, unsigned flags);

// IPv4 or IPv6 into a record (all ones when invalid); `number` receives the
// prefix (0 above 32 for IPv4, above 128 for IPv6) or the port, 0 for none
// or an invalid address.  Returns the characters read.
int Ip_ParseA(const char *text, IpAddress16 *record, uint32_t *number, unsigned flags);
int Ip_ParseW(const wchar_t *text, IpAddress16 *record, uint32_t *number, unsigned flags);

// The count of characters that form an address, plus IP_KIND_ bits; without
// IP_KIND_V4 or IP_KIND_V6 the text is no address and the count says where
// the check stopped.
uint32_t Ip_CheckA(const char *text, unsigned flags);
uint32_t Ip_CheckW(const wchar_t *text, unsigned flags);

// Writers: return the length, the terminator not counted.  A number of 0
// writes no suffix.  The buffers hold IP_TEXT_MAX characters.
int Ip_FormatV4A(char *buffer, uint32_t address, uint32_t number, unsigned flags);
int Ip_FormatV4W(wchar_t *buffer, uint32_t address, uint32_t number, unsigned flags);
// The suffix is the mask's length, the count of its leading one bits (mask
// stored like the address); a null or zero mask writes no suffix.
int Ip_FormatV4MaskA(char *buffer, uint32_t address, const uint32_t *mask, unsigned flags);
int Ip_FormatV4MaskW(wchar_t *buffer, uint32_t address, const uint32_t *mask, unsigned flags);
const char *Ip_FormatV4StaticA(uint32_t address, uint32_t number, unsigned flags);
const wchar_t *Ip_FormatV4StaticW(uint32_t address, uint32_t number, unsigned flags);

// A record as text: IPv4 for tagged and IPv4-mapped records, else IPv6 in
// capital hexadecimal with the longest run of zero groups as "::".
int Ip_FormatA(char *buffer, const IpAddress16 *record, uint32_t number, unsigned flags);
int Ip_FormatW(wchar_t *buffer, const IpAddress16 *record, uint32_t number, unsigned flags);
const char *Ip_FormatStaticA(const IpAddress16 *record, uint32_t number, unsigned flags);
const wchar_t *Ip_FormatStaticW(const IpAddress16 *record, uint32_t number, unsigned flags);
