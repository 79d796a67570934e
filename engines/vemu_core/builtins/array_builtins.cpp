// Built-ins that make, search, sort and split arrays: ARRAYSIZE, IARRAY,
// SPLIT, ASEARCH, ASORT, ARRAYDEDUP and ANY. They take and return whole
// values and never change a variable in place. None sets a last-error
// number.
#include <cstdint>
#include <string>
#include <vector>

#include "builtins/array_dedup.h"
#include "builtins/array_sort.h"
#include "builtins/builtin_args.h"
#include "builtins/element_search.h"
#include "builtins/random_pick.h"
#include "builtins/registry.h"
#include "builtins/text_split.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/pseudo_array.h"

namespace {

// SPLIT traces each of its first 5 counted calls, then every tenth.
constexpr int64_t kSplitTracedFirst = 5;
constexpr const char* kDefaultSortOptions = "string,ascending";

Value integer(int64_t n) {
    return Value(n);
}

Value emptyArray() {
    return Value(Value::Array{});
}

bool isArray(const Value& v) {
    return v.getType() == ValueType::ARRAY;
}

// Counts what a pseudo-array read with "," would see; a plain variable
// holding a string is counted by the interpreter with its own delimiter.
Value arraySize(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    const Value& v = args[0];
    switch (v.getType()) {
        case ValueType::ARRAY:
            return integer(static_cast<int64_t>(v.arraySize()));
        case ValueType::STRING:
            return integer(static_cast<int64_t>(pseudoArrayCount(v.asString(), ",")));
        case ValueType::INT:
        case ValueType::REAL:
            return integer(1);
        default:
            return integer(0);
    }
}

Value iArray(VM&, const BuiltinArgs&) {
    return emptyArray();
}

std::string splitTraceLine(int64_t number, const std::string& text, const std::string& delimiter,
                           int64_t maximum, const SplitText& split) {
    return "[SPLIT #" + std::to_string(number) + "] str=\"" + text + "\", delim=\"" + delimiter +
           "\", maxSplits=" + std::to_string(maximum) + " => [" +
           std::to_string(split.fields.size()) +
           (split.endedEarly ? " elements, early return]" : " elements]");
}

Value split(VM& vm, const BuiltinArgs& args) {
    static TraceCounter counter(kSplitTracedFirst);
    if (!hasArg(args, 0)) return emptyArray();
    const TraceCounter::Tick tick = counter.next();
    const std::string text = args[0].asString();
    const std::string delimiter = argString(args, 1, vm.defaultDelimiter);
    const int64_t maximum = argInt(args, 2, 0);
    SplitText result = splitText(text, delimiter, maximum, loopMayContinue(vm));
    if (tick.traced) builtinTrace(splitTraceLine(tick.number, text, delimiter, maximum, result));
    Value::Array elements;
    elements.reserve(result.fields.size());
    for (std::string& field : result.fields)
        elements.emplace_back(std::move(field));
    return Value(std::move(elements));
}

Value aSearch(VM&, const BuiltinArgs& args) {
    return integer(findEqualElement(args, 0));
}

// The three call forms: (array[, options]), (options, array, more...) and
// (options, elements...). A first argument that is neither an array nor a
// non-empty string is skipped and the default options stay.
Value aSort(VM& vm, const BuiltinArgs& args) {
    if (args.empty()) return emptyArray();
    std::string optionText = kDefaultSortOptions;
    Value::Array elements;
    if (isArray(args[0])) {
        elements = args[0].asArray();
        if (hasArg(args, 1) && args[1].getType() == ValueType::STRING)
            optionText = args[1].asString();
    } else {
        if (args[0].getType() == ValueType::STRING && !args[0].asString().empty())
            optionText = args[0].asString();
        size_t next = 1;
        if (hasArg(args, 1) && isArray(args[1])) {
            elements = args[1].asArray();
            next = 2;
        }
        elements.insert(elements.end(), args.begin() + static_cast<std::ptrdiff_t>(next),
                        args.end());
    }
    if (elements.empty()) return emptyArray();

    const SortOptions options = parseSortOptions(optionText);
    const std::vector<size_t> order = sortOrder(elements, options, mayContinueAfterWork(vm));
    Value::Array sorted;
    sorted.reserve(order.size());
    for (size_t i : order) {
        if (options.indexes) {
            sorted.emplace_back(static_cast<int64_t>(i));
        } else {
            sorted.push_back(std::move(elements[i]));
        }
    }
    return Value(std::move(sorted));
}

Value arrayDedup(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return emptyArray();
    if (!isArray(args[0])) return args[0];
    return Value(dedupElements(args[0].asArray()));
}

Value any(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value();
    const Value& v = args[0];
    return isArray(v) ? randomElement(v) : v;
}

}  // namespace

void registerArrayBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"ARRAYSIZE", arraySize},
                               {"IARRAY", iArray},
                               {"SPLIT", split},
                               {"ASEARCH", aSearch},
                               {"ASORT", aSort},
                               {"ARRAYDEDUP", arrayDedup},
                               {"ANY", any},
                           });
}
