/*
 * Computes MD5, SHA-1 or CRC-32 text digests through one StreamingDigest, whose variant holds the
 * state of the kind chosen at construction. update passes each chunk through std::visit to the
 * matching routine. finishHex finalizes that state and renders it with to_hex, so the calls go:
 * constructor, any number of updates, then finishHex once. The whole-string helpers make one
 * digest and feed it once; digestHexOfStream feeds it chunks of up to 64 KiB read from a stream.
 */
#include "base/digest.h"

#include <array>
#include <vector>

#include "base/ascii_case.h"
#include "base/crc32.h"

namespace {

const uint8_t* bytePointer(std::string_view bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

// Merges several lambdas into one callable with all their operator() overloads visible, so
// std::visit picks the lambda by the type the variant holds.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

constexpr size_t kStreamChunk = 65536;

}  // namespace

// Indexes kDigits with the high nibble, then the low one, so byte 0x3c gives "3c".
std::string to_hex(const uint8_t* bytes, size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

StreamingDigest::StreamingDigest(DigestKind kind) {
    switch (kind) {
        case DigestKind::Md5: {
            MD5_CTX context;
            MD5Init(&context);
            state_ = context;
            break;
        }
        case DigestKind::Sha1: {
            SHA1Context context;
            SHA1Reset(&context);
            state_ = context;
            break;
        }
        case DigestKind::Crc32:
            // Starts at 0 because update_crc32 continues a finished CRC and does its own
            // inversions, so chunks fed one after another give the same value as the whole string.
            state_ = uint32_t{0};
            break;
    }
}

void StreamingDigest::update(std::string_view bytes) {
    if (bytes.empty()) return;
    std::visit(
        Overloaded{
            [&](MD5_CTX& c) { MD5Update(&c, bytePointer(bytes), bytes.size()); },
            [&](SHA1Context& c) { SHA1Input(&c, bytePointer(bytes), bytes.size()); },
            [&](uint32_t& crc) { crc = update_crc32(bytePointer(bytes), bytes.size(), crc); },
        },
        state_);
}

std::string StreamingDigest::finishHex() {
    return std::visit(Overloaded{
                          [](MD5_CTX& c) {
                              std::array<uint8_t, 16> digest{};
                              MD5Final(digest.data(), &c);
                              return to_hex(digest.data(), digest.size());
                          },
                          [](SHA1Context& c) {
                              std::array<uint8_t, SHA1HashSize> digest{};
                              SHA1Result(&c, digest.data());
                              return to_hex(digest.data(), digest.size());
                          },
                          [](uint32_t& crc) {
                              // Most significant byte first, so 0x12345678 reads "12345678".
                              const std::array<uint8_t, 4> bytes = {
                                  static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                  static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
                              return to_hex(bytes.data(), bytes.size());
                          },
                      },
                      state_);
}

std::string digestHex(DigestKind kind, std::string_view bytes) {
    StreamingDigest digest(kind);
    digest.update(bytes);
    return digest.finishHex();
}

std::string md5_hex(std::string_view bytes) {
    return digestHex(DigestKind::Md5, bytes);
}
std::string sha1_hex(std::string_view bytes) {
    return digestHex(DigestKind::Sha1, bytes);
}
std::string crc32_hex(std::string_view bytes) {
    return digestHex(DigestKind::Crc32, bytes);
}

std::optional<DigestKind> digestKindFromName(std::string_view name) {
    const std::string lowered = asciiLower(name);
    if (lowered == "md5") return DigestKind::Md5;
    if (lowered == "sha1") return DigestKind::Sha1;
    if (lowered == "crc32") return DigestKind::Crc32;
    return std::nullopt;
}

std::optional<std::string> digestHexOfStream(DigestKind kind, std::istream& in) {
    if (!in) return std::nullopt;
    StreamingDigest digest(kind);
    std::vector<char> chunk(kStreamChunk);
    // A short last read sets end-of-file and failbit, yet gcount still reports its bytes: 100000
    // bytes arrive as 65536, then 34464, after which the loop ends.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) digest.update(std::string_view(chunk.data(), static_cast<size_t>(got)));
    }
    // Only a read error sets badbit; stopping at end-of-file leaves it clear and yields the
    // digest.
    if (in.bad()) return std::nullopt;
    return digest.finishHex();
}
