// Built-ins over hashes (dictionary values): IHASH, HASH_EXIST, HASH_SIZE,
// HASH_KEYS and HASH_VALUES. A missing argument sets last error 8 and an
// argument that is not a hash 9, both answering void; IHASH sets 20 for an
// odd argument count and still answers its hash.
#include <string>
#include <utility>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "builtins/vm_bound_builtin.h"

namespace {

bool isHash(const Value& v) {
    return v.getType() == ValueType::DICT;
}

// The hash argument at `i`, or null after setting the error its absence or
// its kind calls for.
const Value* hashArgument(VM& vm, const BuiltinArgs& args, size_t i) {
    if (!hasArg(args, i)) {
        setLastError(vm, BuiltinError::kMissingArgument);
        return nullptr;
    }
    if (!isHash(args[i])) {
        setLastError(vm, BuiltinError::kWrongArgumentKind);
        return nullptr;
    }
    return &args[i];
}

// Pairs of key text and value; the first occurrence of a key wins. An odd
// count leaves the last key with a void value.
Value iHash(VM& vm, const BuiltinArgs& args) {
    Value::Dict entries;
    for (size_t i = 0; i < args.size(); i += 2)
        entries.emplace(args[i].asString(), i + 1 < args.size() ? args[i + 1] : Value());
    if (args.size() % 2 != 0) setLastError(vm, BuiltinError::kOddPairCount);
    return Value(std::move(entries));
}

// The key comes first, then the hash.
Value hashExist(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) {
        setLastError(vm, BuiltinError::kMissingArgument);
        return Value();
    }
    const Value* hash = hashArgument(vm, args, 1);
    if (hash == nullptr) return Value();
    return Value(int32_t{hash->asDict().count(args[0].asString()) ? 1 : 0});
}

Value hashSize(VM& vm, const BuiltinArgs& args) {
    const Value* hash = hashArgument(vm, args, 0);
    if (hash == nullptr) return Value();
    return Value(static_cast<int64_t>(hash->asDict().size()));
}

constexpr const char* kKeysName = "HASH_KEYS";
constexpr const char* kValuesName = "HASH_VALUES";

// One body behind HASH_KEYS and HASH_VALUES: it answers the keys when the
// name it was registered under is HASH_KEYS and the values otherwise, both
// in byte order of the keys.
class HashListing {
public:
    HashListing(VM& vm, std::string name) : vm_(&vm), name_(std::move(name)) {}

    Value operator()(const BuiltinArgs& args) const {
        const Value* hash = hashArgument(*vm_, args, 0);
        if (hash == nullptr) return Value();
        const bool keys = name_ == kKeysName;
        Value::Array listing;
        listing.reserve(hash->asDict().size());
        for (const auto& [key, value] : hash->asDict())
            listing.push_back(keys ? Value(key) : value);
        return Value(std::move(listing));
    }

private:
    VM* vm_;  // not owned: the table lives and dies with its VM
    std::string name_;
};

}  // namespace

void registerHashBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"IHASH", iHash},
                               {"HASH_EXIST", hashExist},
                               {"HASH_SIZE", hashSize},
                           });
    for (const char* name : {kKeysName, kValuesName})
        registerBuiltin(vm, name, HashListing(vm, name));
}
