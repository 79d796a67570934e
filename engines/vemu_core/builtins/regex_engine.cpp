// PCRE2 behind the regular-expression built-ins: the compiled code, its
// match data and the match context carrying the limits, each owned by a
// smart pointer that frees it with PCRE2's own function.
#define PCRE2_CODE_UNIT_WIDTH 32
#include "builtins/regex_engine.h"

#include <pcre2.h>

#include <string>
#include <utility>

#include "base/utf8.h"

namespace {

template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};

using CodePtr = std::unique_ptr<pcre2_code, Freer<&pcre2_code_free>>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, Freer<&pcre2_match_data_free>>;
using MatchContextPtr = std::unique_ptr<pcre2_match_context, Freer<&pcre2_match_context_free>>;

// A PCRE2 error code's message.
std::string errorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    std::string text;
    for (int i = 0; i < n; ++i)
        appendUtf8(text, buffer[i]);
    return text;
}

// What the searches of one pattern may still spend.
struct Budget {
    uint64_t stepsLeft = 0;
    std::function<bool()> mayContinue;
    bool outOfTime = false;
};

// Counts down the pattern items a search enters (PCRE2 calls this before
// each one, as PCRE2_AUTO_CALLOUT asks): once the budget is spent the search
// ends with PCRE2's match-limit error, and so does every later one at its
// first item. Every kRegexStepsPerTimeCheck steps it asks whether the run
// may go on, and abandons the search when not.
int countStep(pcre2_callout_block*, void* data) {
    Budget& budget = *static_cast<Budget*>(data);
    if (budget.stepsLeft == 0) return PCRE2_ERROR_MATCHLIMIT;
    if (--budget.stepsLeft % kRegexStepsPerTimeCheck == 0 && budget.mayContinue &&
        !budget.mayContinue()) {
        budget.outOfTime = true;
        return PCRE2_ERROR_CALLOUT;
    }
    return 0;
}

// ECMAScript's reading of what the translation leaves to PCRE2: a
// back-reference to a group that took no part matches the empty text, "[]"
// is a class matching nothing and "[^]" one matching anything, and nothing
// in a pattern can switch on UTF or Unicode-property modes or "\C". The
// automatic callouts feed countStep.
constexpr uint32_t kCompileOptions = PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                                     PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C |
                                     PCRE2_AUTO_CALLOUT;

}  // namespace

struct Regex::Engine {
    CodePtr code;
    MatchDataPtr data;
    MatchContextPtr context;
    // countStep's counter.
    Budget budget;
    bool matched = false;
};

Regex::Regex(std::string_view pattern, int32_t optionBits, RegexLimits limits)
    : engine_(std::make_unique<Engine>()) {
    engine_->budget.stepsLeft = limits.steps;
    engine_->budget.mayContinue = std::move(limits.mayContinue);
    const std::u32string translated = translateEcmaScriptPattern(
        decodeUtf8(expandShortHexEscapes(pattern)), (optionBits & kRegexMultiline) != 0);
    uint32_t options = kCompileOptions;
    if (optionBits & kRegexCaseInsensitive) options |= PCRE2_CASELESS;

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    engine_->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()),
                                      translated.size(), options, &errorCode, &errorOffset,
                                      nullptr));
    if (!engine_->code) throw RegexError(errorMessage(errorCode));

    uint32_t captures = 0;
    pcre2_pattern_info(engine_->code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    groupCount_ = size_t{captures} + 1;

    engine_->data.reset(pcre2_match_data_create_from_pattern(engine_->code.get(), nullptr));
    engine_->context.reset(pcre2_match_context_create(nullptr));
    if (!engine_->data || !engine_->context) throw std::bad_alloc();
    pcre2_set_match_limit(engine_->context.get(), kRegexMatchLimit);
    pcre2_set_depth_limit(engine_->context.get(), kRegexDepthLimit);
    pcre2_set_heap_limit(engine_->context.get(), kRegexHeapLimitKiB);
    pcre2_set_callout(engine_->context.get(), countStep, &engine_->budget);
}

Regex::~Regex() = default;

bool Regex::find(const CodePoints& subject, size_t start, Mode mode) {
    uint32_t options = 0;
    if (mode == Mode::Whole) options = PCRE2_ANCHORED | PCRE2_ENDANCHORED;
    if (mode == Mode::NonEmptyAnchored) options = PCRE2_ANCHORED | PCRE2_NOTEMPTY_ATSTART;
    engine_->matched = false;
    if (engine_->budget.outOfTime) return false;
    const int rc = pcre2_match(engine_->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), start, options, engine_->data.get(),
                               engine_->context.get());
    if (rc == PCRE2_ERROR_NOMATCH || engine_->budget.outOfTime) return false;
    if (rc < 0) throw RegexError(errorMessage(rc));
    engine_->matched = true;
    return true;
}

std::optional<RegexSpan> Regex::group(size_t i) const {
    if (!engine_->matched || i >= groupCount_) return std::nullopt;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(engine_->data.get());
    if (i >= pcre2_get_ovector_count(engine_->data.get())) return std::nullopt;
    const PCRE2_SIZE from = offsets[2 * i];
    const PCRE2_SIZE to = offsets[2 * i + 1];
    if (from == PCRE2_UNSET || to < from) return std::nullopt;
    return RegexSpan{from, to - from};
}

bool MatchWalk::next() {
    if (done_) return false;
    size_t from = 0;
    if (started_) {
        const RegexSpan last = regex_.group(0).value_or(RegexSpan{});
        from = last.end();
        if (last.length == 0) {
            if (from >= subject_.size()) {
                done_ = true;
                return false;
            }
            if (regex_.find(subject_, from, Regex::Mode::NonEmptyAnchored)) return true;
            ++from;
        }
    }
    started_ = true;
    if (regex_.find(subject_, from, Regex::Mode::Search)) return true;
    done_ = true;
    return false;
}
