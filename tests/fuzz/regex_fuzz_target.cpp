// Fuzz entry point for the regular-expression built-ins: the first byte is
// the option word, the rest a pattern, a subject and a replacement separated
// by line feeds. Any pattern must compile or be refused, every search must
// end (limits included), and the match state must describe the subject: as
// many positions and lengths as texts, each text the subject's code points
// at that place, or no place at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "builtins/registry.h"
#include "vm/vm.h"

namespace {

std::vector<std::string> parts(const std::string& text, size_t count) {
    std::vector<std::string> out;
    size_t from = 0;
    while (out.size() + 1 < count) {
        const size_t end = text.find('\n', from);
        if (end == std::string::npos) break;
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    out.push_back(from <= text.size() ? text.substr(from) : std::string());
    out.resize(count);
    return out;
}

void checkMatchState(VM& vm, const std::vector<uint32_t>& subject) {
    const size_t n = vm.regexStrings.size();
    if (vm.regexPositions.size() != n || vm.regexLengths.size() != n) std::abort();
    for (size_t i = 0; i < n; ++i) {
        const int64_t at = vm.regexPositions[i].asInt64();
        const int64_t length = vm.regexLengths[i].asInt64();
        const std::string text = vm.regexStrings[i].asString();
        if (at == -1 && length == -1 && text.empty()) continue;
        if (at < 0 || length < 0 || static_cast<uint64_t>(at + length) > subject.size()) std::abort();
        if (text != utf8Slice(subject, static_cast<size_t>(at), static_cast<size_t>(length)))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<std::string> input =
        parts(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), 3);
    const Value subject(input[1]);
    const Value pattern(input[0]);
    const std::vector<uint32_t> codePoints = decodeUtf8(input[1]);
    VM vm{&registerAllBuiltins};
    vm.regexOption = data[0];
    for (const char* name : {"RE_SEARCH", "RE_MATCH", "RE_GREP", "RE_SPLIT"}) {
        vm.callBuiltin(name, {subject, pattern});
        checkMatchState(vm, codePoints);
    }
    vm.callBuiltin("RE_REPLACE", {subject, pattern, Value(input[2])});
    vm.callBuiltin("RE_ASEARCHEX", {Value(Value::Array{subject, pattern}), pattern});
    return 0;
}
