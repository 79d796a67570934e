// Parser state, token primitives, error texts and the entry points.
#include "syntax/parser.h"

#include "base/diagnostic_log.h"
#include <utility>

namespace {
// Stands for every position outside the token sequence.
const Token& endToken() {
    static const Token token{TokenType::END_OF_INPUT, "", 0, 0};
    return token;
}
}  // namespace

Parser::Parser(std::vector<Token> tokens) : tokens(std::move(tokens)) {}

Parser::DepthGuard::DepthGuard(Parser& parser) : parser(parser) {
    if (parser.depth >= kMaxDepth) throw parser.nestingError();
    ++parser.depth;
}

Parser::DepthGuard::~DepthGuard() {
    --parser.depth;
}

const Token& Parser::current() const {
    return pos < tokens.size() ? tokens[pos] : endToken();
}

const Token& Parser::peek(int32_t offset) const {
    // Wrapping unsigned arithmetic: a position before the start becomes a
    // huge index and so reads as the end of input.
    const uint64_t index = pos + static_cast<uint64_t>(static_cast<int64_t>(offset));
    return index < tokens.size() ? tokens[index] : endToken();
}

void Parser::advance() {
    if (pos < tokens.size()) ++pos;
}

bool Parser::check(TokenType type) const {
    return current().type == type;
}

bool Parser::match(TokenType type) {
    if (!check(type)) return false;
    advance();
    return true;
}

void Parser::consume(TokenType type, const std::string& message) {
    if (!check(type)) throw syntaxError(message);
    advance();
}

void Parser::skipNewlines() {
    while (check(TokenType::NEWLINE) || check(TokenType::SEMICOLON))
        advance();
}

std::runtime_error Parser::syntaxError(const std::string& message) const {
    return std::runtime_error(message + " at line " + std::to_string(current().line));
}

NestingTooDeepError Parser::nestingError() const {
    return NestingTooDeepError("Nesting too deep at line " + std::to_string(current().line));
}

void Parser::log(const std::string& line) {
    writeDiagnosticLine(line);
}

std::string Parser::kindNumber(TokenType type) {
    return std::to_string(static_cast<int32_t>(type));
}

std::string Parser::describe(const Token& token) {
    return "'" + token.text + "' (type=" + kindNumber(token.type) + ") line " +
           std::to_string(token.line);
}

std::vector<std::shared_ptr<AST::FunctionNode>> Parser::parse() {
    std::vector<std::shared_ptr<AST::FunctionNode>> functions;
    // Every pass consumes at least one token, so valid input never reaches
    // this bound; it only guards against a parser fault.
    const uint64_t passLimit = tokens.size();
    uint64_t passes = 0;
    skipNewlines();
    while (!check(TokenType::END_OF_INPUT)) {
        const uint64_t start = pos;
        if (auto function = parseFunction()) functions.push_back(std::move(function));
        skipNewlines();
        if (pos == start) {
            log("[Parser::parse] WARNING: No progress at token " + describe(current()) +
                ", advancing");
            advance();
        }
        if (++passes > passLimit) {
            log("[Parser::parse] ERROR: Infinite loop detected, aborting");
            break;
        }
    }
    return functions;
}

bool Parser::parseExpressionOnly(std::string& error) {
    try {
        skipNewlines();
        parseTernary();
        skipNewlines();
        if (check(TokenType::END_OF_INPUT)) return true;
        error = "trailing tokens at line " + std::to_string(current().line);
    } catch (const std::runtime_error& caught) {
        error = caught.what();
    }
    return false;
}

AST::NodePtr Parser::parseExpression() {
    return parseTernary().node;
}
