// Counting and cutting text by code point. A byte that begins no complete,
// well-formed sequence counts as one code point of its own value, so every
// byte string decodes and nothing is ever lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one rule for sequences, shared by the lenient decoding below and the
// strict check: the length a lead byte announces (2 for 110xxxxx, 3 for
// 1110xxxx, 4 for 11110xxx), 0 for a byte that announces none (ASCII, a
// continuation byte, F8 to FF).
size_t sequenceLength(unsigned char lead);

// True when every byte belongs to a complete sequence by that rule. Only lead
// and continuation bytes are looked at: over-long forms, surrogates and code
// points above U+10FFFF pass.
bool isValidUTF8(std::string_view text);

std::vector<uint32_t> decodeUtf8(std::string_view text);
// Encodes without a range check: up to 0x7F one byte, up to 0x7FF two,
// up to 0xFFFF three, anything above four.
void appendUtf8(std::string& out, uint32_t codePoint);
// The code points from `start` (clamped to the end), `count` of them or as
// many as there are, encoded again.
std::string utf8Slice(const std::vector<uint32_t>& codePoints, size_t start, size_t count);
size_t utf8Length(std::string_view text);
// Byte index where character `n` starts (every byte that is not 10xxxxxx
// starts one); the byte length when there are not more than n starts.
size_t utf8ByteIndexFromChar(std::string_view text, size_t n);
// Number of character starts before byte index min(n, length).
size_t utf8CharIndexFromByte(std::string_view text, size_t n);
