// The JSON built-ins: PARSEJSON, DUMPJSON, FREADJSON and FWRITEJSON. Every
// failure is answered by the result (void, "" or 0) and a last-error number;
// nothing escapes as an exception.
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/atomic_file.h"
#include "base/charset.h"
#include "base/regular_file.h"
#include "builtins/builtin_args.h"
#include "builtins/json_files.h"
#include "builtins/registry.h"
#include "builtins/vemu_json.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/vm.h"

using nlohmann::json;

namespace {

constexpr const char* kUtf8 = "UTF-8";
constexpr int kReadableIndent = 4;
constexpr int kCompact = -1;

Value failure(VM& vm, int32_t code, Value result) {
    setLastError(vm, code);
    return result;
}

bool isText(const Value& v) {
    return v.getType() == ValueType::STRING;
}

// The JSON text of a value: indented by four per level, or without any
// blank. Non-ASCII characters stay UTF-8 unless `escapeNonAscii`; text that
// is not valid UTF-8 throws.
std::string dumpJson(const Value& value, bool readable, bool escapeNonAscii) {
    return VemuJson::encode(value, 0).dump(readable ? kReadableIndent : kCompact, ' ',
                                           escapeNonAscii, json::error_handler_t::strict);
}

Value parseJson(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return failure(vm, BuiltinError::kMissingArgument, Value());
    if (!isText(args[0])) return failure(vm, BuiltinError::kWrongArgumentKind, Value());
    try {
        return VemuJson::parse(args[0].asString());
    } catch (const std::exception&) {
        return failure(vm, BuiltinError::kInvalidJson, Value());
    }
}

Value dumpJsonBuiltin(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return failure(vm, BuiltinError::kMissingArgument, Value(std::string()));
    try {
        return Value(dumpJson(args[0], argInt64(args, 1) != 0, false));
    } catch (const std::exception&) {
        return failure(vm, BuiltinError::kNotJsonWritable, Value(std::string()));
    }
}

Value readJsonFile(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return failure(vm, BuiltinError::kMissingArgument, Value());
    if (!isText(args[0])) return failure(vm, BuiltinError::kWrongArgumentKind, Value());
    const std::string charset = hasArg(args, 1) ? resolveJsonCharset(vm, args[1], false) : kUtf8;
    if (charset.empty()) return Value();
    const std::string path = resolveJsonPath(vm, args[0].asString());
    if (path.empty()) return failure(vm, BuiltinError::kJsonFileRefused, Value());
    std::optional<RegularFileReader> reader = RegularFileReader::open(path);
    std::optional<std::string> bytes = reader ? reader->readAll() : std::nullopt;
    if (!bytes) return failure(vm, BuiltinError::kJsonFileRefused, Value());
    std::string text;
    if (charset == kUtf8) {
        text = std::move(*bytes);
    } else if (!convertEncodingVM(*bytes, charset, kUtf8, text)) {
        return failure(vm, BuiltinError::kInvalidJson, Value());
    }
    try {
        return VemuJson::parse(text);
    } catch (const std::exception&) {
        return failure(vm, BuiltinError::kInvalidJson, Value());
    }
}

// The bytes FWRITEJSON puts in the file. A file in a legacy charset holds
// only ASCII: every other character is escaped before the conversion.
std::string jsonFileBytes(const Value& value, bool readable, const std::string& charset) {
    const bool utf8 = charset == kUtf8;
    std::string text = dumpJson(value, readable, !utf8);
    if (readable) text += '\n';
    if (utf8) return text;
    std::string converted;
    if (!convertEncodingVM(text, kUtf8, charset, converted))
        throw std::runtime_error("JSON charset conversion");
    return converted;
}

// The old file stays whole until the new one is complete: the bytes go to
// a temporary sibling that replaces the target only once all is written.
Value writeJsonFile(VM& vm, const BuiltinArgs& args) {
    const Value no(int32_t{0});
    if (args.size() < 2) return failure(vm, BuiltinError::kMissingArgument, no);
    if (!isText(args[0])) return failure(vm, BuiltinError::kWrongArgumentKind, no);
    const std::string charset = hasArg(args, 2) ? resolveJsonCharset(vm, args[2], true) : kUtf8;
    if (charset.empty()) return no;
    const std::string path = resolveJsonPath(vm, args[0].asString());
    if (path.empty()) return failure(vm, BuiltinError::kJsonFileRefused, no);
    const bool readable = !hasArg(args, 3) || args[3].asInt64() != 0;
    std::string bytes;
    try {
        bytes = jsonFileBytes(args[1], readable, charset);
    } catch (const std::exception&) {
        return failure(vm, BuiltinError::kNotJsonWritable, no);
    }
    std::optional<AtomicFileWriter> writer = AtomicFileWriter::create(path);
    if (!writer) return failure(vm, BuiltinError::kJsonFileRefused, no);
    if (!writer->write(bytes) || !writer->commit())
        return failure(vm, BuiltinError::kJsonWriteIncomplete, no);
    return Value(int32_t{1});
}

}  // namespace

void registerJsonBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"PARSEJSON", parseJson},
                               {"DUMPJSON", dumpJsonBuiltin},
                               {"FREADJSON", readJsonFile},
                               {"FWRITEJSON", writeJsonFile},
                           });
}
