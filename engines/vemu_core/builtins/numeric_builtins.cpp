// Built-ins for random numbers, conversions between value kinds, type codes,
// real mathematics and tests for numeric text: RAND, SRAND, TOINT, TOSTR,
// TOREAL, GETTYPE, FLOOR ... TANH, POW, LOG, LOG10, ISINTSTR and ISREALSTR.
// All are pure functions of their arguments except RAND and SRAND, which use
// the process-wide engine. None sets a last-error number.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "builtins/builtin_args.h"
#include "builtins/builtin_table.h"
#include "builtins/random_pick.h"
#include "syntax/rng.h"

namespace {

Value integer(int32_t n) {
    return Value(n);
}

Value real(double d) {
    return Value(d);
}

Value randBuiltin(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    const Value& arg = args[0];
    if (arg.getType() == ValueType::ARRAY) return randomElement(arg);
    const int32_t n = arg.asInt();
    if (n <= 0) return integer(0);
    std::uniform_int_distribution<int32_t> pick(0, n - 1);
    return integer(pick(vemu_rng::engine()));
}

Value srandBuiltin(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    vemu_rng::engine().seed(static_cast<std::mt19937::result_type>(
        static_cast<uint32_t>(args[0].asInt())));
    return integer(1);
}

Value toInt(const BuiltinArgs& args) {
    return integer(argInt(args, 0));
}

Value toStr(const BuiltinArgs& args) {
    return Value(argString(args, 0));
}

Value toReal(const BuiltinArgs& args) {
    return real(argReal(args, 0));
}

// GETTYPE's own numbering, which differs from the order of the kinds.
int32_t typeCode(ValueType type) {
    switch (type) {
        case ValueType::VOID:
            return 0;
        case ValueType::INT:
            return 1;
        case ValueType::REAL:
            return 2;
        case ValueType::STRING:
            return 3;
        case ValueType::ARRAY:
            return 4;
        case ValueType::DICT:
            return 5;
    }
    return 0;
}

Value getType(const BuiltinArgs& args) {
    return integer(hasArg(args, 0) ? typeCode(args[0].getType()) : 0);
}

// Each real function of one argument answers 0.0 when it has none.
template <double (*F)(double)>
Value realFunction(const BuiltinArgs& args) {
    return real(hasArg(args, 0) ? F(args[0].asReal()) : 0.0);
}

// The C library's functions wrapped as plain double -> double, so that the
// template above takes them whatever overloads <cmath> declares.
double floorOf(double x) { return std::floor(x); }
double ceilOf(double x) { return std::ceil(x); }
double roundOf(double x) { return std::round(x); }  // halves away from zero
double sqrtOf(double x) { return std::sqrt(x); }
double expOf(double x) { return std::exp(x); }
double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double tanOf(double x) { return std::tan(x); }
double asinOf(double x) { return std::asin(x); }
double acosOf(double x) { return std::acos(x); }
double atanOf(double x) { return std::atan(x); }
double sinhOf(double x) { return std::sinh(x); }
double coshOf(double x) { return std::cosh(x); }
double tanhOf(double x) { return std::tanh(x); }
// Logarithms of numbers not above 0 give 0.0; NaN is not caught by the test
// and stays NaN.
double logOf(double x) { return x <= 0.0 ? 0.0 : std::log(x); }
double log10Of(double x) { return x <= 0.0 ? 0.0 : std::log10(x); }

Value powBuiltin(const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return real(0.0);
    const double base = args[0].asReal();
    return real(std::pow(base, args[1].asReal()));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text after one optional sign.
std::string_view unsignedPart(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    return s;
}

Value isIntStr(const BuiltinArgs& args) {
    const std::string s = argString(args, 0);
    const std::string_view digits = unsignedPart(s);
    bool ok = !digits.empty();
    for (char c : digits)
        ok = ok && isDigit(c);
    return integer(ok ? 1 : 0);
}

Value isRealStr(const BuiltinArgs& args) {
    const std::string s = argString(args, 0);
    bool ok = !s.empty();
    bool anyDigit = false;
    bool point = false;
    for (char c : unsignedPart(s)) {
        if (isDigit(c)) {
            anyDigit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            ok = false;
        }
    }
    return integer(ok && anyDigit ? 1 : 0);
}

}  // namespace

void registerNumericBuiltins(VM& vm) {
    registerPlainBuiltins(vm, {
                                  {"RAND", randBuiltin},
                                  {"SRAND", srandBuiltin},
                                  {"TOINT", toInt},
                                  {"TOSTR", toStr},
                                  {"TOREAL", toReal},
                                  {"GETTYPE", getType},
                                  {"FLOOR", realFunction<floorOf>},
                                  {"CEIL", realFunction<ceilOf>},
                                  {"ROUND", realFunction<roundOf>},
                                  {"SQRT", realFunction<sqrtOf>},
                                  {"POW", powBuiltin},
                                  {"LOG", realFunction<logOf>},
                                  {"LOG10", realFunction<log10Of>},
                                  {"EXP", realFunction<expOf>},
                                  {"SIN", realFunction<sinOf>},
                                  {"COS", realFunction<cosOf>},
                                  {"TAN", realFunction<tanOf>},
                                  {"ASIN", realFunction<asinOf>},
                                  {"ACOS", realFunction<acosOf>},
                                  {"ATAN", realFunction<atanOf>},
                                  {"SINH", realFunction<sinhOf>},
                                  {"COSH", realFunction<coshOf>},
                                  {"TANH", realFunction<tanhOf>},
                                  {"ISINTSTR", isIntStr},
                                  {"ISREALSTR", isRealStr},
                              });
}
