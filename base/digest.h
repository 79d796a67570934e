// Text forms of the MD5, SHA-1 and CRC-32 digests, over a whole byte string
// or fed in chunks (files of any size, lengths kept in 64 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/md5.h"
#include "base/sha1.h"

// Each byte as exactly two lower-case hexadecimal digits.
std::string to_hex(const uint8_t* bytes, size_t length);

std::string md5_hex(std::string_view bytes);    // 32 digits
std::string sha1_hex(std::string_view bytes);   // 40 digits
std::string crc32_hex(std::string_view bytes);  // 8 digits, most significant first

enum class DigestKind { Md5, Sha1, Crc32 };

// The kind word is ASCII-lower-cased: "md5", "sha1" or "crc32"; anything else
// (such as "sha-1" or "sha256") is no kind.
std::optional<DigestKind> digestKindFromName(std::string_view name);

// One digest computed over bytes fed in any number of chunks.
class StreamingDigest {
public:
    explicit StreamingDigest(DigestKind kind);
    void update(std::string_view bytes);
    // The text form; the object is spent afterwards.
    std::string finishHex();

private:
    std::variant<MD5_CTX, SHA1Context, uint32_t> state_;
};

std::string digestHex(DigestKind kind, std::string_view bytes);

// Reads the stream to its end in chunks and digests every byte; nothing when
// the stream is not usable at the start (a file that did not open) or reading
// fails before the end.
std::optional<std::string> digestHexOfStream(DigestKind kind, std::istream& in);
