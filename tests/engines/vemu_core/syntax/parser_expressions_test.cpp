// Operator precedence, primaries, calls and array literals, and the
// single-expression check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::parseExpressionText;
using parser_test::TreeCase;

// Each input is parsed as a single expression. It must raise nothing, print the given tree and log
// nothing, so recovery paths cannot pass by accident.
void expectExpressions(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseExpressionText(c.input);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_EQ(outcome.log, "");
    }
}

// Worked example: "a + b * c" nests "*" under "+", and "a - b - c" nests the first "-" on the
// left, which shows left associativity. "==" sits above "<", "&" above "==", "&&" above "&" and
// "||" above "&&". A "!" written after an operand, as in "a ! _in_ b", negates the whole
// membership test. The ternary nests to the right in both branches. "=" inside an expression is
// right-associative and becomes an __assign__ call.
TEST(ParserExpressions, PrecedenceAndAssociativity) {
    expectExpressions({
        {"a + b * c", R"((binop "+" (var "a") (binop "*" (var "b") (var "c"))))"},
        {"a - b - c", R"((binop "-" (binop "-" (var "a") (var "b")) (var "c")))"},
        {"a % b / c * d",
         R"((binop "*" (binop "/" (binop "%" (var "a") (var "b")) (var "c")) (var "d")))"},
        {"a < b + c", R"((binop "<" (var "a") (binop "+" (var "b") (var "c"))))"},
        {"a >= b <= c", R"((binop "<=" (binop ">=" (var "a") (var "b")) (var "c")))"},
        {"a < b > c", R"((binop ">" (binop "<" (var "a") (var "b")) (var "c")))"},
        {"a == b < c", R"((binop "==" (var "a") (binop "<" (var "b") (var "c"))))"},
        {"a != b == c", R"((binop "==" (binop "!=" (var "a") (var "b")) (var "c")))"},
        {"a _in_ b < c", R"((binop "_in_" (var "a") (binop "<" (var "b") (var "c"))))"},
        {"a & b == c", R"((binop "&" (var "a") (binop "==" (var "b") (var "c"))))"},
        {"a && b & c", R"((binop "&&" (var "a") (binop "&" (var "b") (var "c"))))"},
        {"a & b & c", R"((binop "&" (binop "&" (var "a") (var "b")) (var "c")))"},
        {"a || b && c", R"((binop "||" (var "a") (binop "&&" (var "b") (var "c"))))"},
        {"a || b || c", R"((binop "||" (binop "||" (var "a") (var "b")) (var "c")))"},
        {"!a _in_ b", R"((binop "_in_" (unop "!" (var "a")) (var "b")))"},
        {"a ! _in_ b", R"((unop "!" (binop "_in_" (var "a") (var "b"))))"},
        {"a ! _in_ b == c",
         R"((binop "==" (unop "!" (binop "_in_" (var "a") (var "b"))) (var "c")))"},
        {"a _in_ b ! _in_ c",
         R"((unop "!" (binop "_in_" (binop "_in_" (var "a") (var "b")) (var "c"))))"},
        {"a ? b : c", R"((ternary (var "a") (var "b") (var "c")))"},
        {"a ? b : c ? d : e",
         R"((ternary (var "a") (var "b") (ternary (var "c") (var "d") (var "e"))))"},
        {"a ? b ? c : d : e",
         R"((ternary (var "a") (ternary (var "b") (var "c") (var "d")) (var "e")))"},
        {"a || b ? c + 1 : d",
         R"((ternary (binop "||" (var "a") (var "b")) (binop "+" (var "c") (num "1")) (var "d")))"},
        {"x = a ? b : c",
         R"((call "__assign__" [(var "x") (ternary (var "a") (var "b") (var "c"))]))"},
        {"a ? x = 1 : y",
         R"((ternary (var "a") (call "__assign__" [(var "x") (num "1")]) (var "y")))"},
        {"x = y = 1",
         R"((call "__assign__" [(var "x") (call "__assign__" [(var "y") (num "1")])]))"},
    });
}

// Unary "+" leaves no node at all, so "+5" is just (num "5") and "-+!a" keeps only "-" and "!".
// "-" and "!" nest, and every prefix binds tighter than the binary operators around it.
TEST(ParserExpressions, UnaryPrefixes) {
    expectExpressions({
        {"-5", R"((unop "-" (num "5")))"},
        {"+5", R"((num "5"))"},
        {"+ + a", R"((var "a"))"},
        {"- -a", R"((unop "-" (unop "-" (var "a"))))"},
        {"!!a", R"((unop "!" (unop "!" (var "a"))))"},
        {"&a", R"((unop "&" (var "a")))"},
        {"-a * b", R"((binop "*" (unop "-" (var "a")) (var "b")))"},
        {"a - -b", R"((binop "-" (var "a") (unop "-" (var "b"))))"},
        {"!a == b", R"((binop "==" (unop "!" (var "a")) (var "b")))"},
        {"-+!a", R"((unop "-" (unop "!" (var "a"))))"},
    });
}

// A doubled quote inside single quotes stands for one quote, so 'it''s' becomes it's. Numbers keep
// their source text, such as 0x1F. Dotted names join into one name even with spaces around the
// dots. Each empty argument position becomes an empty string: "f(,)" gets two, and "f(a,)" gets
// one after a.
TEST(ParserExpressions, LiteralsNamesAndCalls) {
    expectExpressions({
        {"\"text\"", R"((str "text"))"},
        {"'it''s'", R"((str "it's"))"},
        {"12.5", R"((num "12.5"))"},
        {"0x1F", R"((num "0x1F"))"},
        {"name", R"((var "name"))"},
        {"a . b . c", R"((var "a.b.c"))"},
        {"shiori.OnCallLimit", R"((var "shiori.OnCallLimit"))"},
        {"f()", R"((call "f" []))"},
        {"f(1)", R"((call "f" [(num "1")]))"},
        {"f(a, b + 1)", R"((call "f" [(var "a") (binop "+" (var "b") (num "1"))]))"},
        {"f(,)", R"((call "f" [(str "") (str "")]))"},
        {"f(a,)", R"((call "f" [(var "a") (str "")]))"},
        {"f(, a)", R"((call "f" [(str "") (var "a")]))"},
        {"f(1, , 3)", R"((call "f" [(num "1") (str "") (num "3")]))"},
        {"a . b(1)", R"((call "a.b" [(num "1")]))"},
        {"f(g(x), &y)", R"((call "f" [(call "g" [(var "x")]) (unop "&" (var "y"))]))"},
        {"f(x = 1)", R"((call "f" [(call "__assign__" [(var "x") (num "1")])]))"},
    });
}

// A leading "/" starts a string joined from the strings that follow it. Line breaks, ";", "+" and
// a further "/" between them are absorbed. A "/" with nothing after it gives the empty string.
TEST(ParserExpressions, JoinedStrings) {
    expectExpressions({
        {"/\"a\"\n\"b\"", R"((str "ab"))"},
        {"/\"a\"\n+\"b\"\n/ \"c\"", R"((str "abc"))"},
        {"/\"a\"; \"b\"", R"((str "ab"))"},
        {"/", R"((str ""))"},
        // A "+" before anything but "/", a string or a line break ends the
        // joined string, and is then read as an ordinary addition.
        {"/\"a\" + x", R"((binop "+" (str "a") (var "x")))"},
    });
    // Inside an argument list the joined string stops at the comma, so 1 stays a separate
    // argument.
    const auto argument = parseExpressionText("f(/\"a\" \"b\", 1)");
    EXPECT_EQ(argument.tree, R"((call "f" [(str "ab") (num "1")]))");
}

// Parentheses around a single element with no comma only group it. Any comma makes an
// __array_literal__ call, and a trailing comma adds no element. Braces always make a list. Inside
// braces, "--" and line breaks separate elements, so "{ x -- y }" is two names, not a
// post-decrement.
TEST(ParserExpressions, ArrayLiterals) {
    expectExpressions({
        {"(1)", R"((num "1"))"},
        {"((a))", R"((var "a"))"},
        {"(1,)", R"((call "__array_literal__" [(num "1")]))"},
        {"(1, 2, 3)", R"((call "__array_literal__" [(num "1") (num "2") (num "3")]))"},
        {"(1, 2,)", R"((call "__array_literal__" [(num "1") (num "2")]))"},
        {"((1, 2), 3)",
         R"((call "__array_literal__" [(call "__array_literal__" [(num "1") (num "2")]) )"
         R"((num "3")]))"},
        {"{}", R"((call "__array_literal__" []))"},
        {"{ \"a\" -- \"b\" }", R"((call "__array_literal__" [(str "a") (str "b")]))"},
        {"{\n\"a\"\n\"b\"\n--\n\"c\"\n}",
         R"((call "__array_literal__" [(str "a") (str "b") (str "c")]))"},
        {"{ x -- y }", R"((call "__array_literal__" [(var "x") (var "y")]))"},
        {"{ {1 -- 2}\n--\n3 }",
         R"((call "__array_literal__" [(call "__array_literal__" [(num "1") (num "2")]) )"
         R"((num "3")]))"},
        // After the list "--" is a post-decrement again.
        {"f({ x -- y }, z--)", R"((call "f" [(call "__array_literal__" [(var "x") (var "y")]) )"
                               R"((call "__postdec__" [(var "z")])]))"},
    });
}

// The expected return value and error string. "unchanged" means the error out-parameter must not
// be written at all.
struct OnlyCase {
    std::string input;
    bool valid;
    std::string error;
};

TEST(ParserExpressions, ParseExpressionOnly) {
    const std::vector<OnlyCase> cases = {
        {"1 + 2", true, "unchanged"},
        {"\n;1;\n", true, "unchanged"},
        {"x = 1", true, "unchanged"},
        {"{ a -- b }", true, "unchanged"},
        {"1 2", false, "trailing tokens at line 1"},
        {"a\nb", false, "trailing tokens at line 2"},
        {"f { }", false, "trailing tokens at line 1"},
        {")", false, "Unexpected token ')' (type: 28) in expression at line 1"},
        {"", false, "Unexpected token '' (type: 53) in expression at line 1"},
        {"(1", false, "Expected ')' after expression at line 1"},
        {std::string(5000, '('), false, "Nesting too deep at line 1"},
    };
    for (const OnlyCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The parser's stderr logging is captured so it stays out of the test output; the capture
        // is discarded at the end of each pass.
        testing::internal::CaptureStderr();
        Parser parser(Lexer(c.input).tokenize());
        // Preset so that a success can be seen to leave the error untouched.
        std::string error = "unchanged";
        EXPECT_EQ(parser.parseExpressionOnly(error), c.valid);
        EXPECT_EQ(error, c.error);
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
