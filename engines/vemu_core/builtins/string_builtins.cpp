// Built-ins that format, measure, search, cut and rebuild text: STRFORM,
// STRLEN, TOUPPER, TOLOWER, STRSTR, SUBSTR, REPLACE, ERASE, INSERT,
// CUTSPACE, CHR and CHRCODE. STRLEN, STRSTR, SUBSTR, ERASE and INSERT count
// in code points; the others work on bytes. None sets a last-error number.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "base/utf8.h"
#include "builtins/builtin_args.h"
#include "builtins/builtin_table.h"
#include "builtins/printf_format.h"

namespace {

// STRSTR traces each of its first 20 counted calls, then every tenth.
constexpr int64_t kStrstrTracedFirst = 20;
// A traced haystack longer than this is cut to its first kTraceCut bytes.
constexpr size_t kTraceWhole = 50;
// 47 bytes plus the three dots added by traceHaystack make 50, so a cut haystack is never longer
// in the trace than the longest one shown whole.
constexpr size_t kTraceCut = 47;

Value integer(int64_t n) {
    return Value(n);
}

Value text(std::string s) {
    return Value(std::move(s));
}

// A position or count argument, widened so that start + count cannot
// overflow.
int64_t position(const BuiltinArgs& args, size_t i, int64_t fallback) {
    // An absent argument gives the fallback; a present one is read through asInt, whatever its
    // type.
    return hasArg(args, i) ? int64_t{args[i].asInt()} : fallback;
}

// Re-encodes the code points from index `from` up to but not including `to`; the size check clamps
// the range, so a range past the end yields only what exists.
std::string encodeRange(const std::vector<uint32_t>& codePoints, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < codePoints.size(); ++i)
        appendUtf8(out, codePoints[i]);
    return out;
}

Value strForm(const BuiltinArgs& args) {
    // Without a format there is nothing to fill; otherwise the arguments from index 1 onward feed
    // its conversions.
    if (!hasArg(args, 0)) return text("");
    return text(formatPrintf(args[0].asString(), args, 1));
}

Value strLen(const BuiltinArgs& args) {
    // Counts code points, not bytes: "héllo" is 5 here, though GETSTRBYTES gives 6.
    if (!hasArg(args, 0)) return integer(0);
    return integer(static_cast<int64_t>(utf8Length(args[0].asString())));
}

Value toUpper(const BuiltinArgs& args) {
    std::string s = argString(args, 0);
    // Only ASCII a to z change; each byte of a multi-byte UTF-8 sequence is 0x80 or above and
    // passes untouched.
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text(std::move(s));
}

Value toLower(const BuiltinArgs& args) {
    return text(asciiLower(argString(args, 0)));
}

std::string traceHaystack(const std::string& haystack) {
    if (haystack.size() <= kTraceWhole) return haystack;
    return haystack.substr(0, kTraceCut) + "...";
}

Value strStr(const BuiltinArgs& args) {
    // Static, so one count runs across every STRSTR call in the process.
    static TraceCounter counter(kStrstrTracedFirst);
    if (!hasArg(args, 1)) return integer(-1);
    const std::string haystack = args[0].asString();
    const std::string needle = args[1].asString();
    const int64_t start = position(args, 2, 0);
    // start is in code points and may equal the length, the position just past the last character;
    // anything outside 0 to length gives -1 without searching.
    if (start < 0 || static_cast<uint64_t>(start) > utf8Length(haystack)) return integer(-1);

    // The search runs on bytes from the start's byte offset, and the hit is mapped back to a
    // code-point index: in "éa" the needle "a" is found at byte 2 and reported as 1.
    const size_t from = utf8ByteIndexFromChar(haystack, static_cast<size_t>(start));
    const size_t at = haystack.find(needle, from);
    const int64_t result =
        at == std::string::npos ? -1 : static_cast<int64_t>(utf8CharIndexFromByte(haystack, at));

    // The tick comes after the search so the trace can show the result; calls that return early
    // for a missing needle or a bad start are not counted.
    const TraceCounter::Tick tick = counter.next();
    if (tick.traced) {
        builtinTrace("[STRSTR #" + std::to_string(tick.number) + "] haystack=\"" +
                     traceHaystack(haystack) + "\" (len=" + std::to_string(haystack.size()) +
                     "), needle=\"" + needle + "\", start=" + std::to_string(start) +
                     " => " + std::to_string(result));
    }
    return integer(result);
}

Value subStr(const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return text("");
    const std::vector<uint32_t> codePoints = decodeUtf8(args[0].asString());
    const int64_t n = static_cast<int64_t>(codePoints.size());
    const int64_t start = args[1].asInt();
    // Unlike ERASE, which returns its input unchanged, a start outside the text gives an empty
    // string here.
    if (start < 0 || start >= n) return text("");
    // Without a count the rest is taken, and the end is clamped to the length: "héllo" from 1 with
    // count 10 gives "éllo".
    const int64_t count = position(args, 2, n - start);
    if (count < 0) return text("");
    return text(encodeRange(codePoints, static_cast<size_t>(start),
                            static_cast<size_t>(std::min(n, start + count))));
}

Value erase(const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return text("");
    std::string original = args[0].asString();
    const std::vector<uint32_t> codePoints = decodeUtf8(original);
    const int64_t n = static_cast<int64_t>(codePoints.size());
    const int64_t start = args[1].asInt();
    if (start < 0 || start >= n) return text(std::move(original));
    // A negative count erases nothing; "abcdef" from 2 with count 3 keeps "ab", resumes at 5 and
    // gives "abf".
    const int64_t count = std::max<int64_t>(0, position(args, 2, n - start));
    const int64_t resume = std::min(n, start + count);
    return text(encodeRange(codePoints, 0, static_cast<size_t>(start)) +
                encodeRange(codePoints, static_cast<size_t>(resume), codePoints.size()));
}

Value insert(const BuiltinArgs& args) {
    if (!hasArg(args, 2)) return text("");
    const std::vector<uint32_t> codePoints = decodeUtf8(args[0].asString());
    const int64_t n = static_cast<int64_t>(codePoints.size());
    // The position is clamped, not refused: -5 inserts at the front and 99 at the end of a shorter
    // text.
    const size_t at = static_cast<size_t>(std::clamp<int64_t>(args[1].asInt(), 0, n));
    const std::string piece = args[2].asString();
    return text(encodeRange(codePoints, 0, at) + piece +
                encodeRange(codePoints, at, codePoints.size()));
}

// Byte-wise; the search resumes after each inserted replacement, so
// replacements are never rescanned.
Value replace(const BuiltinArgs& args) {
    if (!hasArg(args, 2)) return text("");
    const std::string source = args[0].asString();
    const std::string from = args[1].asString();
    const std::string to = args[2].asString();
    // An empty search text would match at every position without advancing, so the source is
    // returned as it is.
    if (from.empty()) return text(source);
    std::string out;
    out.reserve(source.size());
    size_t done = 0;
    for (size_t at = source.find(from); at != std::string::npos;
         at = source.find(from, done)) {
        out.append(source, done, at - done);
        out += to;
        // Matches do not overlap: "aaa" with "aa" replaced by "b" consumes bytes 0 and 1, finds
        // nothing from byte 2, and gives "ba".
        done = at + from.size();
    }
    out.append(source, done, std::string::npos);
    return text(std::move(out));
}

Value cutSpace(const BuiltinArgs& args) {
    // Only these four ASCII blanks are trimmed, from both ends; a text made only of them gives an
    // empty string.
    static constexpr std::string_view kBlanks = " \t\n\r";
    const std::string s = argString(args, 0);
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return text("");
    const size_t last = s.find_last_not_of(kBlanks);
    return text(s.substr(first, last - first + 1));
}

// One byte per argument whose integer is 0 to 255; other values are skipped.
Value chr(const BuiltinArgs& args) {
    std::string out;
    for (const Value& v : args) {
        const int32_t code = v.asInt();
        // Codes 128 to 255 are stored as single raw bytes, so the result need not be valid UTF-8.
        if (code >= 0 && code <= 255) out.push_back(static_cast<char>(code));
    }
    return text(std::move(out));
}

Value chrCode(const BuiltinArgs& args) {
    const std::string s = argString(args, 0);
    if (s.empty()) return integer(0);
    // Returns the first byte as 0 to 255, not the first code point: for "é" this is 195, the lead
    // byte of its UTF-8 form.
    return integer(static_cast<unsigned char>(s[0]));
}

}  // namespace

void registerStringBuiltins(VM& vm) {
    registerPlainBuiltins(vm, {
                                  {"STRFORM", strForm},
                                  {"STRLEN", strLen},
                                  {"TOUPPER", toUpper},
                                  {"TOLOWER", toLower},
                                  {"STRSTR", strStr},
                                  {"SUBSTR", subStr},
                                  {"REPLACE", replace},
                                  {"ERASE", erase},
                                  {"INSERT", insert},
                                  {"CUTSPACE", cutSpace},
                                  {"CHR", chr},
                                  {"CHRCODE", chrCode},
                              });
}
