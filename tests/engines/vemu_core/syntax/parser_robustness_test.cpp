// Random token soups and random bytes through the lexer and the parser:
// every input ends in functions or a syntax error, never in a crash, a hang
// or another kind of exception.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::CerrLineCounter;

// Pieces of dictionary text, each lexing to one or a few tokens.
const std::vector<std::string> kPieces = {
    "f",    "x",       "_v",     "a.b",      "parallel", "void",    "others", "_in_",
    "if",   "else",    "elseif", "while",    "for",      "foreach", "switch", "case",
    "when", "default", "break",  "continue", "return",   "\"s\"",   "'t'",    "1",
    "0x1F", "2.5",     "+",      "-",        "*",        "/",       "%",      "++",
    "--",   "==",      "!=",     "<",        ">",        "<=",      ">=",     "=",
    ",=",   "+=",      "-=",     "*=",       "/=",       "%=",      "&&",     "||",
    "!",    "&",       "(",      ")",        "{",        "}",       "[",      "]",
    ",",    ":",       "?",      ".",        ";",        "\n",      "@",      "<<\"\nx\n\">>",
    "f {",  "}\n",     "{ {",    "a[",       "x = ",     "-- c\n",
};

// The space appears twice so it is drawn twice as often. The empty separator lets neighbouring
// pieces run together and lex as different tokens.
const std::vector<std::string> kSeparators = {" ", " ", "", "\n", "\t"};

// Builds 0 to 120 random pieces, each followed by a random separator. An empty text is possible
// and is parsed too.
std::string tokenSoup(std::mt19937& random) {
    std::uniform_int_distribution<size_t> length(0, 120);
    std::uniform_int_distribution<size_t> piece(0, kPieces.size() - 1);
    std::uniform_int_distribution<size_t> separator(0, kSeparators.size() - 1);
    std::string text;
    for (size_t n = length(random); n > 0; --n) {
        text += kPieces[piece(random)];
        text += kSeparators[separator(random)];
    }
    return text;
}

// One draw per input decides between any byte value and only the listed punctuation. The
// punctuation-only texts hit the parser far more often than raw bytes do.
std::string randomBytes(std::mt19937& random) {
    static const std::string kPunctuation = "{}()[]<>=!&|+-*/%,;:?.\"'\n \t@#x1_";
    std::uniform_int_distribution<size_t> length(0, 300);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<size_t> punctuation(0, kPunctuation.size() - 1);
    const bool anyByte = random() % 2 == 0;
    std::string text;
    for (size_t n = length(random); n > 0; --n) {
        text += anyByte ? static_cast<char>(byte(random)) : kPunctuation[punctuation(random)];
    }
    return text;
}

// One input through both entry points; only syntax errors may leave them.
void parseBothWays(const std::string& text) {
    // The input is lexed once, and the same tokens are fed to both entry points.
    const std::vector<Token> tokens = Lexer(text).tokenize();
    // Only std::runtime_error is caught. Any other exception escapes and fails the test, and a
    // caught message must carry " at line ".
    try {
        Parser parser(tokens);
        for (const auto& function : parser.parse())
            ASSERT_NE(function, nullptr);
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(" at line "), std::string::npos) << message;
    }
    // A fresh parser reads the same tokens as a single expression, and a failure must leave a
    // non-empty error.
    Parser parser(tokens);
    std::string error;
    if (!parser.parseExpressionOnly(error)) {
        EXPECT_FALSE(error.empty());
    }
}

TEST(ParserRobustness, RandomTokenSoups) {
    // The counter holds the parser's stderr for the whole test, so thousands of warning lines are
    // not printed.
    CerrLineCounter silence;
    // The fixed seed makes every run draw the same inputs, so a failure can be reproduced.
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = tokenSoup(random);
        SCOPED_TRACE(text);
        parseBothWays(text);
        // An ASSERT inside parseBothWays only returns from the helper. This check stops the loop
        // at the first fatal failure.
        if (HasFatalFailure()) return;
    }
}

TEST(ParserRobustness, RandomBytes) {
    CerrLineCounter silence;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = randomBytes(random);
        SCOPED_TRACE(testing::PrintToString(text));
        // PrintToString escapes non-printable bytes, so the trace can be read.
        parseBothWays(text);
        if (HasFatalFailure()) return;
    }
}

// 250 to 1100 repetitions straddle the depth bound for each opener. Each text either ends with an
// operand and the function's closing brace, or stops abruptly after the openers. Both entry points
// must still end in functions or a syntax error.
TEST(ParserRobustness, NestingAroundTheBound) {
    // Openers repeated near the depth bound, closed or left open.
    CerrLineCounter silence;
    const std::vector<std::string> openers = {"(", "{ ", "[", "f(", "if a ", "! ", "a ? b : "};
    std::mt19937 random(99);
    std::uniform_int_distribution<size_t> count(250, 1100);
    for (const std::string& opener : openers) {
        for (int i = 0; i < 4; ++i) {
            std::string text = "f { x = ";
            for (size_t n = count(random); n > 0; --n)
                text += opener;
            text += random() % 2 == 0 ? "1 }" : "";
            SCOPED_TRACE(opener);
            parseBothWays(text);
        }
    }
}

}  // namespace
