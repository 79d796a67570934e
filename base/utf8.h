// Counting and cutting text by code point. A byte that begins no complete,
// well-formed sequence counts as one code point of its own value, so every
// byte string decodes and nothing is ever lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
