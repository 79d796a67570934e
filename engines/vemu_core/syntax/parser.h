// Turns the token sequence of one text into syntax trees of functions.
// Unrecoverable syntax errors are std::runtime_error whose text ends in
// " at line N"; recoverable ones are logged to stderr and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/ast.h"
#include "syntax/lexer.h"
#include "syntax/node_pool.h"
#include "syntax/token.h"

// A text nested deeper than the parser follows ("Nesting too deep at line N").
// Unlike other syntax errors it is never recovered from inside the parser: it
// passes every statement-level recovery point, so a pathological text fails
// once, in linear time, instead of being retried token by token.
class NestingTooDeepError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens);
    // Reads the tokens from the lexer as it goes, keeping only those of the
    // function being parsed: a large dictionary never exists as one token
    // sequence.
    explicit Parser(Lexer lexer);

    // Every function definition, in source order.
    std::vector<std::shared_ptr<AST::FunctionNode>> parse();

    // True when the text is exactly one expression (newlines and ";" aside);
    // otherwise false with the reason in `error`.
    bool parseExpressionOnly(std::string& error);

    AST::NodePtr parseExpression();

    // Token primitives (here, so that every part of the parser inlines the
    // common ones; the rest in parser.cpp).
    const Token& current() const { return tokenAt(pos); }
    const Token& peek(int32_t offset) const;
    void advance() {
        if (pos - windowBase < windowSize || fill(pos)) ++pos;
    }
    bool check(TokenType type) const { return current().type == type; }
    bool match(TokenType type) {
        if (!check(type)) return false;
        advance();
        return true;
    }
    // The message is a view: it is made into text only when the parse fails.
    void consume(TokenType type, std::string_view message) {
        if (!check(type)) throw syntaxError(message);
        advance();
    }
    // Over newline and ";" tokens.
    void skipNewlines() {
        for (;;) {
            const TokenType type = current().type;
            if (type != TokenType::NEWLINE && type != TokenType::SEMICOLON) return;
            advance();
        }
    }

    // Statement forms, each starting at the current token; an empty pointer
    // when there is no statement.
    std::shared_ptr<AST::FunctionNode> parseFunction();
    AST::NodePtr parseStatement();
    AST::NodePtr parseBlock();
    AST::NodePtr parseFor();
    AST::NodePtr parseForeach();
    AST::NodePtr parseIf();
    AST::NodePtr parseWhile();
    AST::NodePtr parseSwitch();
    AST::NodePtr parseCase();
    AST::NodePtr parseStandaloneWhen();
    // An assignment statement to a name, possibly with one index group.
    AST::NodePtr parseAssignment();
    // An array access, or "__index__" of two arguments over an element target.
    static bool isElementLvalue(const AST::NodePtr& node);

    // Parser internals (statements, expression levels, lowering) are declared
    // below this line by the parser itself.
private:
    // The tokens read so far and not yet released, token number
    // `windowBase + i` at ring position `(ringStart + i) & ringMask`. A
    // released slot is used again for a later token, whose text then reuses
    // the storage. Reading a token may move the others (the ring grows when
    // full), so no reference to a token is kept across a read. Reading ahead
    // does not change what the parser sees, so the window is filled from
    // const members too.
    struct Slot {
        Token token;
        // Index of the "]" that closes this "[", once it has been read.
        uint64_t closing = kUnmatched;
    };
    static constexpr uint64_t kUnmatched = UINT64_MAX;
    mutable std::vector<Slot> ring;
    mutable uint64_t ringStart = 0;
    // ring.size(), a power of two (0 before the first token), and that less
    // one.
    mutable uint64_t ringSize = 0;
    mutable uint64_t ringMask = 0;
    uint64_t windowBase = 0;
    // Tokens in the window: every token access compares with it.
    mutable uint64_t windowSize = 0;
    // Where further tokens come from: the lexer, or else the rest of a
    // sequence given whole.
    mutable std::optional<Lexer> lexer;
    mutable std::vector<Token> given;
    mutable size_t givenNext = 0;
    mutable bool sourceDone = false;
    // Indexes of the "[" tokens read so far that no "]" has closed yet.
    mutable std::vector<uint64_t> openBrackets;
    // The end of input was read; brackets stop matching there.
    mutable bool matchingDone = false;
    // The bound that the pass limits of the parse loops use: no text has
    // more tokens.
    uint64_t passLimit = 0;

    uint64_t pos = 0;
    bool inAlternatives = false;

    // Recursion through statements, expressions, unary operators and
    // primaries; bounded so that deep nesting cannot exhaust the stack.
    static constexpr uint32_t kMaxDepth = 1000;
    // Height of the trees that loops build without recursing (operator and
    // index chains, elseif chains); bounded so that walking or releasing a
    // tree cannot exhaust the stack either.
    static constexpr uint32_t kMaxHeight = 10000;

    uint32_t depth = 0;
    // elseif links of the if chains being read, summed over nesting.
    uint32_t openIfLinks = 0;

    // An expression together with the height of its tree.
    struct Expr {
        AST::NodePtr node;
        uint32_t height = 0;
    };

    class DepthGuard {
    public:
        explicit DepthGuard(Parser& parser) : parser(parser) {
            if (parser.depth >= kMaxDepth) throw parser.nestingError();
            ++parser.depth;
        }
        ~DepthGuard() { --parser.depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Parser& parser;
    };

    // Statements of the lists being read, innermost list last.
    AST::NodeList pendingStatements;

    // One statement list on `pendingStatements`: what it pushed is taken as
    // an exactly sized list, or dropped when a syntax error leaves the list.
    class ScratchList {
    public:
        explicit ScratchList(AST::NodeList& stack) : stack(stack), mark(stack.size()) {}
        ~ScratchList() { stack.resize(mark); }
        ScratchList(const ScratchList&) = delete;
        ScratchList& operator=(const ScratchList&) = delete;
        void push(AST::NodePtr node) { stack.push_back(std::move(node)); }
        AST::NodeList take() {
            const auto first = stack.begin() + static_cast<std::ptrdiff_t>(mark);
            AST::NodeList list(std::make_move_iterator(first), std::make_move_iterator(stack.end()));
            stack.resize(mark);
            return list;
        }

    private:
        AST::NodeList& stack;
        size_t mark;
    };

    // Sets inAlternatives for a scope and restores the earlier value on exit,
    // also when a syntax error leaves the scope.
    class AlternativesScope {
    public:
        AlternativesScope(bool& flag, bool value) : flag(flag), saved(flag) { flag = value; }
        ~AlternativesScope() { flag = saved; }
        AlternativesScope(const AlternativesScope&) = delete;
        AlternativesScope& operator=(const AlternativesScope&) = delete;

    private:
        bool& flag;
        bool saved;
    };

    // Token window (parser.cpp).
    // Reads tokens until token `index` is in the window or the source is
    // done; true when it is in the window.
    bool fill(uint64_t index) const;
    // Counts the token just put at the end of the window, and notes the
    // bracket match it completes.
    void noteArrival(TokenType type) const {
        ++windowSize;
        if (type == TokenType::LBRACKET || type == TokenType::RBRACKET ||
            type == TokenType::END_OF_INPUT) {
            matchBracket(type);
        }
    }
    void matchBracket(TokenType type) const;
    // Tokens read from the lexer at a time.
    static constexpr int kReadAhead = 16;
    // The slot of a token in the window.
    Slot& slotAt(uint64_t index) const {
        return ring[(ringStart + (index - windowBase)) & ringMask];
    }
    // A slot for the token after the window's last; the caller fills it and
    // then counts it (noteArrival).
    Slot& nextSlot() const {
        if (windowSize == ringSize) growRing();
        Slot& slot = ring[(ringStart + windowSize) & ringMask];
        slot.closing = kUnmatched;
        // A slot keeps its text's storage for the next token in it, unless
        // the text was unusually long.
        if (slot.token.text.capacity() > kKeptTextCapacity) std::string().swap(slot.token.text);
        return slot;
    }
    static constexpr size_t kKeptTextCapacity = 4096;
    void growRing() const;
    // The token at `index`, or the shared end-of-input token outside the
    // sequence.
    const Token& tokenAt(uint64_t index) const {
        // Wraps for an index before the window, which then takes the slow way.
        const uint64_t offset = index - windowBase;
        if (offset < windowSize) return ring[(ringStart + offset) & ringMask].token;
        return tokenOutsideWindow(index);
    }
    const Token& tokenOutsideWindow(uint64_t index) const;
    // Forgets the tokens before the current one but two (the context that
    // the unexpected-token message shows); called between functions, where
    // no earlier position is kept.
    void releaseConsumed();

    // Primitives (parser.cpp).
    std::runtime_error syntaxError(std::string_view message) const;
    NestingTooDeepError nestingError() const;
    static void log(const std::string& line);
    static std::string kindNumber(TokenType type);
    // "'text' (type=K) line L", as the no-progress warnings show a token.
    static std::string describe(const Token& token);

    // Runs one parse step whose syntax errors the caller recovers from and
    // returns the error text, if any. Nesting errors pass through.
    template <typename Step>
    std::optional<std::string> recoverable(Step&& step) {
        try {
            step();
            return std::nullopt;
        } catch (const NestingTooDeepError&) {
            throw;
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
    }

    // Function heads and statement lists (parser_statements.cpp).
    AST::NodeList parseStatementList(const std::string* functionName);
    AST::NodePtr parseReturn();
    AST::NodePtr parseExpressionStatement();
    bool startsAssignment();
    uint64_t findClosingBracket(uint64_t open);

    // Loops and conditionals (parser_control.cpp).
    AST::NodePtr parseForPart();
    void skipUntil(std::initializer_list<TokenType> stops);
    AST::NodePtr parseCondition();
    AST::NodeList parseBranch();

    // Selections (parser_selection.cpp).
    void parseSwitchGroup(AST::NodeList& alternatives, bool outerAlternatives);
    std::shared_ptr<AST::WhenClauseNode> parseWhenClause();
    AST::NodeList parseClauseBody(std::string_view openMessage, std::string_view closeMessage);

    // Operator levels (parser_expressions.cpp).
    Expr parseTernary();
    Expr parseUnary();
    // The binary levels from `minLevel` up (1 for "||" to 7 for "*", "/",
    // "%"), by precedence climbing: one loop serves every level, and a
    // right operand is read from the next level up, so every level stays
    // left-associative.
    Expr parseBinary(uint8_t minLevel);

    // Primaries and index suffixes (parser_primary.cpp).
    Expr parsePrimary();
    Expr parseJoinedString();
    Expr parseName();
    Expr parseArguments(const std::string& name);
    Expr parseBracedList();
    Expr parseParenthesised();
    Expr parseIndexSuffixes(Expr target, bool parenthesised);
    [[noreturn]] void unexpectedToken() const;

    // Assignment statements and lowering names (parser_assignment.cpp).
    static bool isAssignmentOperator(TokenType type);
    // The internal call an assignment operator lowers to inside expressions
    // and on elements ("__assign__", "__plus_assign__", ...).
    static std::string assignmentCallName(TokenType type);
    std::string parseAssignedName();
    AST::NodePtr parseElementAssignment(const std::string& name);

    // Expression nodes with their heights (parser_nodes.cpp); a tree higher
    // than kMaxHeight raises the nesting error.
    Expr grown(AST::NodePtr node, uint32_t childHeight) const;
    Expr leaf(AST::NodePtr node) const;
    Expr call(const std::string& name, std::vector<Expr> arguments) const;
    Expr binary(AST::BinaryOperator op, Expr left, Expr right) const;
    Expr unary(AST::UnaryOperator op, Expr operand) const;
};
