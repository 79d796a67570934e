// STRDIGEST: the MD5, SHA-1 or CRC-32 digest of a text's bytes.
#include "builtins/builtin_args.h"
#include "base/digest.h"
#include "builtins/file_builtins.h"
#include "builtins/registry.h"

namespace {

// There is no default kind: without one, or with an unknown one, the result
// is "".
Value strDigest(const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value(std::string());
    const std::optional<DigestKind> kind = digestKindFromName(args[1].asString());
    if (!kind) return Value(std::string());
    return Value(digestHex(*kind, args[0].asString()));
}

}  // namespace

void registerDigestBuiltins(VM& vm) {
    registerBuiltin(vm, "STRDIGEST", strDigest);
}
