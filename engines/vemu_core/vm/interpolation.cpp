// String interpolation: "%(expression)" inserts the text of a value and
// "%[n]" the text of the n-th latest insertion of the same string.
#include <exception>
#include <memory>
#include <utility>

#include "base/diagnostic_log.h"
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

// What one embedded expression parses to, worked out once per text: the
// tree (null when the text does not parse to a body) and the diagnostic
// lines the parse wrote, which are written again at every evaluation as if
// it were parsed anew.
struct VM::ParsedEmbedding {
    std::shared_ptr<AST::FunctionNode> function;
    std::string parseLog;
};

std::shared_ptr<const VM::ParsedEmbedding> VM::parsedEmbedding(const std::string& expression) {
    if (const auto it = parsedEmbeddings_.find(expression); it != parsedEmbeddings_.end()) {
        return it->second;
    }
    auto parsed = std::make_shared<ParsedEmbedding>();
    {
        DiagnosticCapture capture;
        try {
            Lexer lexer("__interp__{\n" + expression + "\n}");
            Parser parser(lexer.tokenize());
            auto functions = parser.parse();
            if (!functions.empty()) parsed->function = std::move(functions.front());
        } catch (...) {
            // A text that fails to parse is remembered as such.
            parsed->function = nullptr;
        }
        parsed->parseLog = capture.lines();
    }
    // Texts built at run time could grow the memory without end; starting
    // afresh keeps it bounded (trees in use are held by their evaluations).
    if (parsedEmbeddings_.size() >= kMaxParsedEmbeddings) parsedEmbeddings_.clear();
    parsedEmbeddings_.emplace(expression, parsed);
    return parsed;
}

std::optional<Value> VM::evaluateEmbedded(const std::string& expression) {
    const std::shared_ptr<const ParsedEmbedding> parsed = parsedEmbedding(expression);
    writeDiagnosticText(parsed->parseLog);
    if (!parsed->function) return std::nullopt;
    try {
        // Runs in the caller's scope: no frame, no output selection.
        const AST::NodeList& body = parsed->function->body;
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
        // Failures and stray return/break/continue raised by built-ins alike.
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
