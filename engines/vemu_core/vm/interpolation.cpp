// String interpolation: "%(expression)" inserts the text of a value and
// "%[n]" the text of the n-th latest insertion of the same string.
#include <exception>
#include <utility>

#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "vm/quoted_closing.h"
#include "vm/vm.h"

namespace {

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trim(std::string_view text) {
    size_t from = 0;
    size_t to = text.size();
    while (from < to && isTrimmed(text[from]))
        ++from;
    while (to > from && isTrimmed(text[to - 1]))
        --to;
    return std::string(text.substr(from, to - from));
}

// Position of the ")" closing the "(" before `from`, or npos. Quotes do not count.
size_t closingParenthesis(const std::string& text, size_t from) {
    int depth = 1;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// The history belongs to one interpolation at a time: saved and emptied on
// entry, put back on every exit.
class HistoryScope {
public:
    explicit HistoryScope(std::vector<std::string>& history)
        : history_(history), saved_(std::move(history)) {
        history_.clear();
    }
    ~HistoryScope() { history_ = std::move(saved_); }
    HistoryScope(const HistoryScope&) = delete;
    HistoryScope& operator=(const HistoryScope&) = delete;

private:
    std::vector<std::string>& history_;
    std::vector<std::string> saved_;
};

}  // namespace

std::optional<Value> VM::evaluateEmbedded(const std::string& expression) {
    try {
        Lexer lexer("__interp__{\n" + expression + "\n}");
        Parser parser(lexer.tokenize());
        const auto functions = parser.parse();
        if (functions.empty()) return std::nullopt;
        if (!functions.front()) return std::nullopt;
        // Runs in the caller's scope: no frame, no output selection.
        const AST::NodeList& body = functions.front()->body;
        Value last;
        for (size_t i = 0; i < body.size(); ++i) {
            const bool isLast = i + 1 == body.size();
            Value v = evaluate(body[i].get(), isLast);
            if (flow_ != Flow::Normal) {
                // A stray return, break or continue ends the embedding.
                flow_ = Flow::Normal;
                flowValue_ = Value();
                return std::nullopt;
            }
            if (isLast) last = std::move(v);
        }
        return last;
    } catch (...) {
        // Syntax errors, failures and stray return/break/continue alike.
        return std::nullopt;
    }
}

std::string VM::interpolateString(const std::string& text) {
    if (text.find('%') == std::string::npos) return text;
    HistoryScope historyScope(embedHistory);
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t embed = text.find("%(", pos);
        const size_t back = text.find("%[", pos);
        if (embed == std::string::npos && back == std::string::npos) {
            result.append(text, pos, std::string::npos);
            break;
        }
        const size_t at = std::min(embed, back);
        result.append(text, pos, at - pos);
        if (at == embed) {
            const size_t close = closingParenthesis(text, at + 2);
            if (close == std::string::npos) {
                result.append(text, at, std::string::npos);
                break;
            }
            const std::string expression = text.substr(at + 2, close - at - 2);
            std::string replacement;
            if (std::optional<Value> value = evaluateEmbedded(expression)) {
                replacement = value->asString();
            } else {
                const Value named = getVariable(expression);
                if (!named.isVoid()) replacement = named.asString();
            }
            result += replacement;
            embedHistory.push_back(std::move(replacement));
            pos = close + 1;
            continue;
        }
        const size_t close = findQuotedClosing(text, at + 2, '[', ']');
        if (close == std::string::npos) {
            result.append(text, at, std::string::npos);
            break;
        }
        const std::string indexText = trim(std::string_view(text).substr(at + 2, close - at - 2));
        bool replaced = false;
        if (!indexText.empty()) {
            if (std::optional<Value> index = evaluateEmbedded(indexText)) {
                const int64_t n = index->asInt64();
                if (n >= 0 && static_cast<uint64_t>(n) < embedHistory.size()) {
                    result += embedHistory[embedHistory.size() - 1 - static_cast<size_t>(n)];
                    replaced = true;
                }
            }
        }
        if (!replaced) result.append(text, at, close - at + 1);
        pos = close + 1;
    }
    return result;
}
