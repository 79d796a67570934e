// The handle built-ins: FOPEN, FCLOSE, FREAD, FWRITE, FSEEK, FTELL, FCHARSET,
// FREADBIN, FWRITEBIN, FREADENCODE and FWRITEDECODE. A handle is an open
// stream in VM::openFiles under the path as resolveGhostPath spells it, so
// every spelling of one path names one handle. Only FOPEN checks paths; the
// others only look handles up. Every write is flushed at once, so what a
// dictionary wrote survives the engine being killed.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii_case.h"
#include "builtins/builtin_args.h"
#include "base/charset.h"
#include "builtins/file_builtins.h"
#include "base/path_confinement.h"
#include "base/text_encoding.h"
#include "base/utf8.h"
#include "vm/vm.h"
#include "builtins/vm_bound_builtin.h"

namespace {

// VM::fileCharset codes; only CP932 converts.
constexpr int32_t kCharsetCp932 = 0;
constexpr int32_t kCharsetUtf8 = 1;
constexpr int32_t kCharsetAuto = 127;

constexpr size_t kReadChunk = 1 << 16;

std::fstream* handleFor(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return nullptr;
    const auto it = vm.openFiles.find(resolveGhostPath(vm.ghostRootPath, args[0].asString()));
    return it == vm.openFiles.end() ? nullptr : it->second.get();
}

// The open mode of a mode text: it starts with "r", "w" or "a" and holds only
// "r", "w", "a", "+", "b" and "t". Only the first letter and any "+" count;
// files are always binary.
std::optional<std::ios::openmode> openModeOf(std::string_view mode) {
    if (mode.empty()) return std::nullopt;
    if (mode.find_first_not_of("rwa+bt") != std::string_view::npos) return std::nullopt;
    const bool plus = mode.find('+') != std::string_view::npos;
    std::ios::openmode m = std::ios::binary;
    switch (mode.front()) {
        case 'r':
            m |= plus ? std::ios::in | std::ios::out : std::ios::in;
            break;
        case 'w':
            m |= std::ios::out | std::ios::trunc | (plus ? std::ios::in : std::ios::openmode{});
            break;
        case 'a':
            m |= std::ios::out | std::ios::app | (plus ? std::ios::in : std::ios::openmode{});
            break;
        default:
            return std::nullopt;
    }
    return m;
}

// A path that exists but is not a regular file (a folder, a device, a FIFO)
// is never opened: reading a device never ends and opening a FIFO blocks.
bool isOpenable(const std::string& physical) {
    struct stat st {};
    if (stat(physical.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode);
}

Value fOpen(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value(int32_t{0});
    const std::string path = args[0].asString();
    if (!isSafeRelativePath(path)) return Value(int32_t{0});
    std::string key = resolveGhostPath(vm.ghostRootPath, path);
    if (vm.openFiles.count(key) != 0) return Value(int32_t{2});
    const std::optional<std::ios::openmode> mode = openModeOf(args[1].asString());
    if (!mode) return Value(int32_t{0});
    const std::optional<std::string> physical =
        confineResolvedPath(vm.ghostRootPath, key, LinkPolicy::FollowAll);
    if (!physical || !isOpenable(*physical)) return Value(int32_t{0});
    auto stream = std::make_unique<std::fstream>(*physical, *mode);
    if (!stream->is_open()) return Value(int32_t{0});
    vm.openFiles.emplace(std::move(key), std::move(stream));
    return Value(int32_t{1});
}

Value fClose(VM& vm, const BuiltinArgs& args) {
    if (hasArg(args, 0)) vm.openFiles.erase(resolveGhostPath(vm.ghostRootPath, args[0].asString()));
    return Value();
}

Value fRead(VM& vm, const BuiltinArgs& args) {
    std::fstream* f = handleFor(vm, args);
    std::string line;
    if (!f || !std::getline(*f, line)) return Value(int32_t{-1});
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line that is not valid CP932 comes back as it was read.
    std::string converted;
    if (vm.fileCharset == kCharsetCp932 && convertEncodingVM(line, "CP932", "UTF-8", converted))
        return Value(std::move(converted));
    return Value(std::move(line));
}

// Writes the bytes at the stream's position and flushes; true when the
// stream took them all.
bool writeAndFlush(std::fstream& f, std::string_view bytes) {
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    return static_cast<bool>(f);
}

Value fWrite(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value();
    std::fstream* f = handleFor(vm, args);
    if (!f) return Value();
    std::string line = args[1].asString() + "\n";
    if (vm.fileCharset == kCharsetCp932) {
        // A line that cannot be written in CP932 is dropped whole.
        std::string converted;
        if (!convertEncodingVM(line, "UTF-8", "CP932", converted)) return Value();
        line = std::move(converted);
    }
    writeAndFlush(*f, line);
    return Value();
}

Value fSeek(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value(int32_t{-1});
    std::fstream* f = handleFor(vm, args);
    if (!f) return Value(int32_t{-1});
    f->clear();
    f->seekg(std::streamoff{args[1].asInt()}, std::ios::beg);
    return Value(int32_t{0});
}

Value fTell(VM& vm, const BuiltinArgs& args) {
    std::fstream* f = handleFor(vm, args);
    if (!f) return Value(int32_t{-1});
    const std::streamoff pos = f->tellg();
    if (pos < 0) return Value(int32_t{-1});
    // The low 32 bits, as every position a script sees.
    return Value(static_cast<int32_t>(static_cast<uint32_t>(pos)));
}

std::optional<int32_t> fileCharsetCode(const Value& v) {
    if (v.getType() == ValueType::INT || v.getType() == ValueType::REAL) return v.asInt();
    const std::string canonical = normalizeEncodingNameVM(v.asString());
    if (canonical == "CP932") return kCharsetCp932;
    if (canonical == "UTF-8") return kCharsetUtf8;
    if (canonical == "AUTO") return kCharsetAuto;
    return std::nullopt;
}

Value fCharset(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) {
        setLastError(vm, BuiltinError::kMissingArgument);
        return Value();
    }
    const std::optional<int32_t> code = fileCharsetCode(args[0]);
    if (!code || (*code != kCharsetCp932 && *code != kCharsetUtf8 && *code != kCharsetAuto)) {
        setLastError(vm, BuiltinError::kUnsupportedCharset);
        return Value();
    }
    vm.fileCharset = *code;
    return Value();
}

// The bytes FREADBIN and FREADENCODE read: none without a handle or with a
// negative count, every byte to the end with a count of 0, else at most
// `count` bytes.
std::string readBytes(VM& vm, const BuiltinArgs& args) {
    std::string bytes;
    std::fstream* f = handleFor(vm, args);
    const int64_t count = argInt64(args, 1, 0);
    if (!f || count < 0) return bytes;
    uint64_t left = count == 0 ? UINT64_MAX : static_cast<uint64_t>(count);
    std::string chunk(kReadChunk, '\0');
    while (left > 0 && *f) {
        const size_t want = left < kReadChunk ? static_cast<size_t>(left) : kReadChunk;
        f->read(chunk.data(), static_cast<std::streamsize>(want));
        const size_t got = static_cast<size_t>(f->gcount());
        bytes.append(chunk.data(), got);
        left -= got;
        if (got < want) break;
    }
    return bytes;
}

// Each byte becomes the character of the same number; a zero byte becomes
// the first character of the replacement text (a blank by default).
Value fReadBin(VM& vm, const BuiltinArgs& args) {
    const std::string bytes = readBytes(vm, args);
    uint32_t replacement = ' ';
    if (hasArg(args, 2)) {
        const std::vector<uint32_t> cps = decodeUtf8(args[2].asString());
        if (!cps.empty()) replacement = cps.front();
    }
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const uint32_t b = static_cast<unsigned char>(c);
        appendUtf8(out, b == 0 ? replacement : b);
    }
    return Value(std::move(out));
}

Value fWriteBin(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value(int32_t{0});
    std::fstream* f = handleFor(vm, args);
    if (!f) return Value(int32_t{0});
    const std::string bytes = args[1].asString();
    if (!writeAndFlush(*f, bytes)) return Value(int32_t{0});
    return Value(static_cast<int64_t>(bytes.size()));
}

Value fReadEncode(VM& vm, const BuiltinArgs& args) {
    const std::string kind = asciiLower(argString(args, 2, "base64"));
    const std::string bytes = readBytes(vm, args);
    if (kind == "base64") return Value(Base64::encode(bytes));
    return Value(urlEncode(bytes, kind == "form", Tilde::Kept));
}

Value fWriteDecode(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value();
    std::fstream* f = handleFor(vm, args);
    if (!f) return Value();
    const std::string kind = asciiLower(argString(args, 2, "base64"));
    const std::string text = args[1].asString();
    writeAndFlush(*f, kind == "base64" ? Base64::decode(text) : urlDecode(text, kind == "form"));
    return Value();
}

}  // namespace

void registerFileHandleBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"FOPEN", fOpen},
                               {"FCLOSE", fClose},
                               {"FREAD", fRead},
                               {"FWRITE", fWrite},
                               {"FSEEK", fSeek},
                               {"FTELL", fTell},
                               {"FCHARSET", fCharset},
                               {"FREADBIN", fReadBin},
                               {"FWRITEBIN", fWriteBin},
                               {"FREADENCODE", fReadEncode},
                               {"FWRITEDECODE", fWriteDecode},
                           });
}
