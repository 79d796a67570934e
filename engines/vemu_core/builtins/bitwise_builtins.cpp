// 32-bit bit operations and hexadecimal and binary text: BITWISE_AND,
// BITWISE_OR, BITWISE_XOR, BITWISE_NOT, BITWISE_SHIFT, TOHEXSTR, HEXSTRTOI,
// TOBINSTR and BINSTRTOI. Operands are the 32-bit integer forms and results
// stay within 32 bits. None sets a last-error number.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/builtin_table.h"

namespace {

constexpr int32_t kBitsPerInteger = 32;
constexpr int32_t kDefaultHexWidth = 8;
constexpr int32_t kDefaultBinaryWidth = 32;
// TOHEXSTR's text is made in a buffer of 32 bytes: at most 31 characters.
constexpr size_t kHexTextLimit = 31;

Value integer(int32_t n) {
    return Value(n);
}

// The bit pattern of a 32-bit value read back as a signed integer.
int32_t fromBits(uint32_t bits) {
    return static_cast<int32_t>(bits);
}

uint32_t bitsOf(const Value& v) {
    return static_cast<uint32_t>(v.asInt());
}

template <uint32_t (*Op)(uint32_t, uint32_t)>
Value binaryOp(const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return integer(0);
    const uint32_t a = bitsOf(args[0]);
    return integer(fromBits(Op(a, bitsOf(args[1]))));
}

uint32_t andOf(uint32_t a, uint32_t b) { return a & b; }
uint32_t orOf(uint32_t a, uint32_t b) { return a | b; }
uint32_t xorOf(uint32_t a, uint32_t b) { return a ^ b; }

Value bitwiseNot(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    return integer(fromBits(~bitsOf(args[0])));
}

// A count n >= 0 shifts left by n mod 32; a negative one shifts right,
// keeping the sign, by (-n) mod 32.
Value bitwiseShift(const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return integer(0);
    const int32_t a = args[0].asInt();
    const int64_t n = args[1].asInt();
    if (n >= 0) return integer(fromBits(static_cast<uint32_t>(a) << (n % kBitsPerInteger)));
    return integer(a >> ((-n) % kBitsPerInteger));
}

// As printf's "%0*X" of the unsigned 32 bits would print it: a positive
// width pads with zeros on the left, a negative one with blanks on the
// right; only the first 31 characters are kept.
Value toHexStr(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    uint32_t bits = bitsOf(args[0]);
    const int64_t width = argInt(args, 1, kDefaultHexWidth);
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    const size_t wanted = static_cast<size_t>(width < 0 ? -width : width);
    const size_t padding = wanted > digits.size() ? wanted - digits.size() : 0;
    const size_t kept = std::min(padding, kHexTextLimit);
    std::string out = width < 0 ? digits + std::string(kept, ' ')
                                : std::string(kept, '0') + digits;
    if (out.size() > kHexTextLimit) out.resize(kHexTextLimit);
    return Value(std::move(out));
}

// Bit (i mod 32) of the value for i from width - 1 down to 0, so a width
// above 32 repeats the pattern.
Value toBinStr(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    const uint32_t bits = bitsOf(args[0]);
    const int32_t width = argInt(args, 1, kDefaultBinaryWidth);
    std::string out;
    if (width > 0) out.reserve(static_cast<size_t>(width));
    for (int32_t i = width - 1; i >= 0; --i)
        out.push_back((bits >> (i % kBitsPerInteger)) & 1U ? '1' : '0');
    return Value(std::move(out));
}

// The C library's unsigned conversion in the given base, low 32 bits kept;
// no digit of the base at the start, or a number beyond 64 bits, gives 0.
int32_t parseUnsignedLow32(const std::string& s, int base) {
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(begin, &end, base);
    if (end == begin || errno == ERANGE) return 0;
    return fromBits(static_cast<uint32_t>(n));
}

Value hexStrToI(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    return integer(parseUnsignedLow32(args[0].asString(), 16));
}

Value binStrToI(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    return integer(parseUnsignedLow32(args[0].asString(), 2));
}

}  // namespace

void registerBitwiseBuiltins(VM& vm) {
    registerPlainBuiltins(vm, {
                                  {"BITWISE_AND", binaryOp<andOf>},
                                  {"BITWISE_OR", binaryOp<orOf>},
                                  {"BITWISE_XOR", binaryOp<xorOf>},
                                  {"BITWISE_NOT", bitwiseNot},
                                  {"BITWISE_SHIFT", bitwiseShift},
                                  {"TOHEXSTR", toHexStr},
                                  {"HEXSTRTOI", hexStrToI},
                                  {"TOBINSTR", toBinStr},
                                  {"BINSTRTOI", binStrToI},
                              });
}
