// The regular-expression built-ins: RE_SEARCH, RE_MATCH, RE_GREP, RE_GETSTR,
// RE_GETPOS, RE_GETLEN, RE_OPTION, RE_REPLACE, RE_SPLIT, RE_ASEARCH and
// RE_ASEARCHEX. Texts are matched as code points, so every position and
// length they report counts code points. The groups of the last RE_SEARCH,
// RE_MATCH, RE_GREP or RE_SPLIT stay in the interpreter for RE_GETSTR,
// RE_GETPOS and RE_GETLEN. A pattern is compiled anew on every call, with
// the option bits in force at that moment; all the searches of one call
// share one budget of steps.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"
#include "builtins/builtin_args.h"
#include "builtins/regex_engine.h"
#include "builtins/vm_bound_builtin.h"

namespace {

// The code points from `from` up to `to`, as UTF-8.
std::string textBetween(const CodePoints& text, size_t from, size_t to) {
    return utf8Slice(text, from, to - from);
}

// The searches of one call share one step budget, and end once the run is
// out of time.
RegexLimits limitsOf(VM& vm) {
    return RegexLimits{.steps = kRegexCallStepLimit, .mayContinue = mayContinueAfterWork(vm)};
}

void clearMatchState(VM& vm) {
    vm.regexStrings.clear();
    vm.regexPositions.clear();
    vm.regexLengths.clear();
}

void recordSpan(VM& vm, const CodePoints& subject, const std::optional<RegexSpan>& span) {
    if (!span) {
        vm.regexStrings.emplace_back(std::string());
        vm.regexPositions.emplace_back(int64_t{-1});
        vm.regexLengths.emplace_back(int64_t{-1});
        return;
    }
    vm.regexStrings.emplace_back(textBetween(subject, span->start, span->end()));
    vm.regexPositions.emplace_back(static_cast<int64_t>(span->start));
    vm.regexLengths.emplace_back(static_cast<int64_t>(span->length));
}

// Every group of the regex's current match, group 0 first.
void storeMatch(VM& vm, const Regex& regex, const CodePoints& subject) {
    for (size_t i = 0; i < regex.groupCount(); ++i)
        recordSpan(vm, subject, regex.group(i));
}

// Reports an engine failure the way every tracing built-in does.
void traceRegexError(const char* builtin, const RegexError& error) {
    builtinTrace(std::string("[VM] ") + builtin + " regex error: " + error.what());
}

Value findBuiltin(VM& vm, const BuiltinArgs& args, Regex::Mode mode, const char* name) {
    clearMatchState(vm);
    if (!hasArg(args, 1)) return Value(0);
    try {
        Regex regex(args[1].asString(), vm.regexOption, limitsOf(vm));
        const CodePoints subject = decodeUtf8(args[0].asString());
        if (!regex.find(subject, 0, mode)) return Value(0);
        storeMatch(vm, regex, subject);
        return Value(1);
    } catch (const RegexError& error) {
        traceRegexError(name, error);
        return Value(0);
    }
}

Value reSearch(VM& vm, const BuiltinArgs& args) {
    return findBuiltin(vm, args, Regex::Mode::Search, "RE_SEARCH");
}

Value reMatch(VM& vm, const BuiltinArgs& args) {
    return findBuiltin(vm, args, Regex::Mode::Whole, "RE_MATCH");
}

Value reGrep(VM& vm, const BuiltinArgs& args) {
    clearMatchState(vm);
    if (!hasArg(args, 1)) return Value(0);
    int64_t count = 0;
    try {
        Regex regex(args[1].asString(), vm.regexOption, limitsOf(vm));
        const CodePoints subject = decodeUtf8(args[0].asString());
        MatchWalk walk(regex, subject);
        while (walk.next()) {
            recordSpan(vm, subject, regex.group(0));
            ++count;
        }
    } catch (const RegexError& error) {
        traceRegexError("RE_GREP", error);
    }
    return Value(count);
}

Value arrayOf(const std::vector<Value>& elements) {
    return Value(Value::Array(elements));
}

Value reGetStr(VM& vm, const BuiltinArgs&) {
    return arrayOf(vm.regexStrings);
}

Value reGetPos(VM& vm, const BuiltinArgs&) {
    return arrayOf(vm.regexPositions);
}

Value reGetLen(VM& vm, const BuiltinArgs&) {
    return arrayOf(vm.regexLengths);
}

Value reOption(VM& vm, const BuiltinArgs& args) {
    const int32_t previous = vm.regexOption;
    if (hasArg(args, 0)) vm.regexOption = args[0].asInt();
    return Value(previous);
}

// Appends the replacement for the regex's current match: "$&" and "$0" the
// match, "$n" and "$nn" a group (empty when it took no part or does not
// exist; a second digit is always taken), "$`" the text since the previous
// match, "$'" the rest of the subject, "$$" a dollar sign; any other "$"
// stands for itself.
void appendReplacement(std::string& out, const CodePoints& format, const Regex& regex,
                       const CodePoints& subject, size_t previousEnd) {
    const RegexSpan match = regex.group(0).value_or(RegexSpan{});
    const auto appendGroup = [&](size_t i) {
        if (const std::optional<RegexSpan> g = regex.group(i))
            out += textBetween(subject, g->start, g->end());
    };
    const auto isDigit = [](uint32_t c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < format.size()) {
        const uint32_t c = format[i++];
        if (c != '$' || i == format.size()) {
            appendUtf8(out, c);
            continue;
        }
        const uint32_t f = format[i];
        if (f == '$') {
            out += '$';
            ++i;
        } else if (f == '&') {
            appendGroup(0);
            ++i;
        } else if (f == '`') {
            out += textBetween(subject, previousEnd, match.start);
            ++i;
        } else if (f == '\'') {
            out += textBetween(subject, match.end(), subject.size());
            ++i;
        } else if (isDigit(f)) {
            size_t n = f - '0';
            if (++i < format.size() && isDigit(format[i])) n = n * 10 + (format[i++] - '0');
            appendGroup(n);
        } else {
            out += '$';
        }
    }
}

Value reReplace(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 2)) return Value(std::string());
    try {
        const CodePoints subject = decodeUtf8(args[0].asString());
        Regex regex(args[1].asString(), vm.regexOption, limitsOf(vm));
        const CodePoints format = decodeUtf8(args[2].asString());
        std::string out;
        size_t previousEnd = 0;
        MatchWalk walk(regex, subject);
        while (walk.next()) {
            const RegexSpan match = regex.group(0).value_or(RegexSpan{});
            out += textBetween(subject, previousEnd, match.start);
            appendReplacement(out, format, regex, subject, previousEnd);
            previousEnd = match.end();
        }
        out += textBetween(subject, previousEnd, subject.size());
        return Value(std::move(out));
    } catch (const RegexError& error) {
        traceRegexError("RE_REPLACE", error);
        return args[0];
    }
}

Value reSplit(VM& vm, const BuiltinArgs& args) {
    clearMatchState(vm);
    Value::Array pieces;
    if (!hasArg(args, 1)) return Value(std::move(pieces));
    const int32_t max = argInt(args, 2, 0);
    try {
        Regex regex(args[1].asString(), vm.regexOption, limitsOf(vm));
        const CodePoints subject = decodeUtf8(args[0].asString());
        size_t previousEnd = 0;
        MatchWalk walk(regex, subject);
        while (walk.next()) {
            if (max > 0 && static_cast<int64_t>(pieces.size()) + 1 >= max) break;
            const RegexSpan match = regex.group(0).value_or(RegexSpan{});
            pieces.emplace_back(textBetween(subject, previousEnd, match.start));
            recordSpan(vm, subject, match);
            previousEnd = match.end();
        }
        pieces.emplace_back(textBetween(subject, previousEnd, subject.size()));
    } catch (const RegexError& error) {
        traceRegexError("RE_SPLIT", error);
    }
    return Value(std::move(pieces));
}

// The indexes of the elements of args[0] that contain a match, the first
// only when `firstOnly`. An element the engine fails on is skipped; a
// pattern that does not compile matches nothing.
std::vector<int64_t> matchingElements(VM& vm, const BuiltinArgs& args, bool firstOnly) {
    std::vector<int64_t> found;
    if (!hasArg(args, 1) || !args[0].isArray()) return found;
    std::optional<Regex> regex;
    try {
        regex.emplace(args[1].asString(), vm.regexOption, limitsOf(vm));
    } catch (const RegexError&) {
        return found;
    }
    const Value::Array& elements = args[0].asArray();
    for (size_t i = 0; i < elements.size(); ++i) {
        try {
            if (!regex->find(decodeUtf8(elements[i].asString()), 0, Regex::Mode::Search)) continue;
        } catch (const RegexError&) {
            continue;
        }
        found.push_back(static_cast<int64_t>(i));
        if (firstOnly) break;
    }
    return found;
}

Value reASearch(VM& vm, const BuiltinArgs& args) {
    const std::vector<int64_t> found = matchingElements(vm, args, true);
    return Value(found.empty() ? int64_t{-1} : found.front());
}

Value reASearchEx(VM& vm, const BuiltinArgs& args) {
    Value::Array indexes;
    for (int64_t i : matchingElements(vm, args, false))
        indexes.emplace_back(i);
    return Value(std::move(indexes));
}

}  // namespace

void registerRegexBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"RE_SEARCH", reSearch},
                               {"RE_MATCH", reMatch},
                               {"RE_GREP", reGrep},
                               {"RE_GETSTR", reGetStr},
                               {"RE_GETPOS", reGetPos},
                               {"RE_GETLEN", reGetLen},
                               {"RE_OPTION", reOption},
                               {"RE_REPLACE", reReplace},
                               {"RE_SPLIT", reSplit},
                               {"RE_ASEARCH", reASearch},
                               {"RE_ASEARCHEX", reASearchEx},
                           });
}
