// Large valid texts are read whole; texts nested too deeply fail once with
// "Nesting too deep" instead of exhausting the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::CerrLineCounter;
using parser_test::parseText;
using parser_test::parseWithoutPrinting;

// Statements inside one function, parsed without printing the tree.
parser_test::Outcome parseDeepBody(const std::string& statements) {
    return parseWithoutPrinting("f {\n" + statements + "\n}\n");
}

// The full length is reserved once, since the pieces are repeated up to hundreds of thousands of
// times.
std::string repeat(const std::string& piece, size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The body must hold all 150000 "x" statements plus "last", in order, and g must still follow.
// Stderr must stay empty, so no statement was skipped or cut off.
TEST(ParserLimits, LongFunctionBodyIsReadWhole) {
    // More statements than any fixed pass limit a body loop might have had.
    const size_t count = 150000;
    Parser parser(Lexer("f {\n" + repeat("x\n", count) + "last\n}\ng { }\n").tokenize());
    testing::internal::CaptureStderr();
    const auto functions = parser.parse();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(functions.size(), 2u);
    ASSERT_EQ(functions[0]->body.size(), count + 1);
    EXPECT_EQ(AST::toSExpr(functions[0]->body.back()), R"((var "last"))");
    EXPECT_EQ(functions[1]->name, "g");
}

TEST(ParserLimits, ManyTopLevelPassesAreNotCut) {
    // Over a million stray tokens, each one pass of the top level, before the
    // function: the function is still read.
    const size_t stray = 1000001;
    // The million and one stray '}' tokens are built directly, without the lexer, so the top level
    // sees each one as a token it cannot start a function with.
    std::vector<Token> tokens(stray, Token{TokenType::RBRACE, "}", 1, 1});
    tokens.push_back(Token{TokenType::IDENTIFIER, "g", 2, 1});
    tokens.push_back(Token{TokenType::LBRACE, "{", 2, 3});
    tokens.push_back(Token{TokenType::RBRACE, "}", 2, 4});
    tokens.push_back(Token{TokenType::END_OF_INPUT, "", 2, 5});

    CerrLineCounter log;
    Parser parser(std::move(tokens));
    const auto functions = parser.parse();
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0]->name, "g");
    // Exactly one warning per stray token, each advancing by one token, so none of the passes was
    // cut short.
    EXPECT_EQ(log.lines(), stray);
    EXPECT_EQ(log.lastLine(),
              "[Parser::parse] WARNING: No progress at token '}' (type=30) line 1, advancing");
}

// With empty header parts, the '{' that follows must start the loop body instead of being read as
// part of the header. The body parses whether the brace comes after ";;", after a line break,
// after only an initialiser, or with no header at all. g must then still parse as its own
// function.
TEST(ParserLimits, EmptyForHeaderPartsDoNotSwallowTheBody) {
    const std::vector<parser_test::TreeCase> cases = {
        {"f {\nfor ;; {\nx\n}\n}\ng { y }",
         "(function \"f\" \"\" [(for nil nil nil [(var \"x\")])])\n"
         "(function \"g\" \"\" [(var \"y\")])\n"},
        {"f { for ;;\n{ x } }\ng { }",
         "(function \"f\" \"\" [(for nil nil nil [(var \"x\")])])\n(function \"g\" \"\" [])\n"},
        {"f { for i = 0;\n{ x } }\ng { }",
         "(function \"f\" \"\" [(for (assign \"i\" (num \"0\")) nil nil [(var \"x\")])])\n"
         "(function \"g\" \"\" [])\n"},
        {"f { for { x } }\ng { }",
         "(function \"f\" \"\" [(for nil nil nil [(var \"x\")])])\n(function \"g\" \"\" [])\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseText(c.input);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_EQ(outcome.log, "");
    }
}

// A label for the trace, and the text to parse.
struct DeepCase {
    const char* name;
    std::string text;
};

// Each construct is nested 200000 levels deep (parentheses a million deep), far beyond the bound.
// Each must raise the single nesting error rather than overflow the stack.
TEST(ParserLimits, DeepNestingFailsOnceWithNestingError) {
    const size_t n = 200000;
    const std::vector<DeepCase> cases = {
        {"parentheses", "f { " + std::string(1000000, '(') + " }"},
        {"blocks", "f { " + std::string(n, '{') + " }"},
        {"braced lists", "f { x = " + std::string(n, '{') + " }"},
        {"not", "f { x = " + std::string(n, '!') + "a }"},
        {"minus", "f { x = " + repeat("- ", n) + "a }"},
        {"calls", "f { x = " + repeat("g(", n) + " }"},
        {"indexes", "f { x = " + repeat("a[", n) + " }"},
        {"assignments", "f { x = " + repeat("a = ", n) + "1 }"},
        {"ternaries", "f { " + repeat("a ? b : ", n) + "c }"},
        {"ifs", "f { " + repeat("if a ", n) + "x }"},
        {"whiles", "f { " + repeat("while a { ", n) + " }"},
        {"switch groups", "f { " + repeat("switch a { { ", n) + " }"},
        {"additions", "f { x = " + repeat("1 + ", n) + "1 }"},
        {"index chain", "f { x = a" + repeat("[1]", n) + " }"},
        {"elseif chain", "f { if a { } " + repeat("elseif a { } ", n) + " }"},
    };
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = parseText(c.text);
        EXPECT_EQ(outcome.error, "Nesting too deep at line 1");
        // Passed through every recovery point: not retried statement by
        // statement (at most one context line per level that tried an
        // expression first).
        EXPECT_EQ(outcome.log.find("Error parsing expression"), std::string::npos);
        // Caps the log so that a context line per level, if the log grows that way, still stays
        // far below one line per token.
        EXPECT_LT(outcome.log.size(), 100000u);
    }
}

// Depth counts across different constructs. A 6000-term addition chain passes alone. Placing one
// chain inside parentheses within another adds their heights, and the sum exceeds the bound. The
// same holds for an elseif chain nested inside an else of another chain.
TEST(ParserLimits, TreeHeightCountsAcrossNesting) {
    // Each chain alone is within the bound; one holding the other is not.
    const std::string chain = repeat("a + ", 6000) + "a";
    EXPECT_EQ(parseDeepBody("x = " + chain).error, "");
    EXPECT_EQ(parseDeepBody("x = (" + chain + ") + " + chain).error, "Nesting too deep at line 2");

    const std::string elseifs = repeat("elseif a { } ", 6000);
    EXPECT_EQ(parseDeepBody("if a { } " + elseifs).error, "");
    EXPECT_EQ(parseDeepBody("if a { } " + elseifs + "else { if a { } " + elseifs + "}").error,
              "Nesting too deep at line 2");
}

// These depths sit just inside the bound: 300 parentheses, 900 blocks or "!", and 9000 additions,
// index groups or elseifs. Each must parse silently into one function.
TEST(ParserLimits, NestingWithinTheBoundsParses) {
    const std::vector<DeepCase> cases = {
        {"parentheses", "x = " + std::string(300, '(') + "1" + std::string(300, ')')},
        {"blocks", repeat("{ ", 900) + "\"x\"" + repeat(" }", 900)},
        {"not", "x = " + std::string(900, '!') + "a"},
        {"additions", "x = " + repeat("1 + ", 9000) + "1"},
        {"index chain", "x = a" + repeat("[1]", 9000)},
        {"elseif chain", "if a { } " + repeat("elseif a { } ", 9000)},
    };
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = parseDeepBody(c.text);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.log, "");
        EXPECT_EQ(outcome.tree, "1 functions");
    }
}

}  // namespace
