#include "builtins/array_dedup.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>

namespace {

// What "==" reads of the scalars kept so far. Two integers compare as
// integers; an integer and a real, or two reals, as reals; a number and a
// string or void by their texts; two strings by their bytes; void and void
// are equal, and void equals the empty string.
class KeptScalars {
public:
    bool matches(const Value& v) const {
        switch (v.getType()) {
            case ValueType::INT: {
                const int64_t i = v.asInt64();
                return integers_.count(i) || realsKept(static_cast<double>(i)) ||
                       plainTexts_.count(v.asString());
            }
            case ValueType::REAL: {
                const double d = v.asReal();
                return realsKept(d) || (!std::isnan(d) && integersAsReals_.count(d)) ||
                       plainTexts_.count(v.asString());
            }
            case ValueType::STRING:
            case ValueType::VOID: {
                const std::string text = v.asString();
                return plainTexts_.count(text) || numberTexts_.count(text);
            }
            default:
                return false;
        }
    }

    void keep(const Value& v) {
        switch (v.getType()) {
            case ValueType::INT:
                integers_.insert(v.asInt64());
                integersAsReals_.insert(static_cast<double>(v.asInt64()));
                numberTexts_.insert(v.asString());
                break;
            case ValueType::REAL:
                // NaN equals nothing, itself included.
                if (!std::isnan(v.asReal())) reals_.insert(v.asReal());
                numberTexts_.insert(v.asString());
                break;
            case ValueType::STRING:
            case ValueType::VOID:
                plainTexts_.insert(v.asString());
                break;
            default:
                break;
        }
    }

private:
    bool realsKept(double d) const { return !std::isnan(d) && reals_.count(d); }

    // std::set orders doubles by "<", under which 0.0 and -0.0 are one key,
    // as they are equal under "==". NaN is never stored.
    std::unordered_set<int64_t> integers_;
    std::set<double> integersAsReals_;
    std::set<double> reals_;
    std::unordered_set<std::string> numberTexts_;
    std::unordered_set<std::string> plainTexts_;
};

}  // namespace

std::vector<Value> dedupElements(const std::vector<Value>& elements) {
    std::vector<Value> kept;
    KeptScalars index;
    for (const Value& v : elements) {
        if (index.matches(v)) continue;
        index.keep(v);
        kept.push_back(v);
    }
    return kept;
}
