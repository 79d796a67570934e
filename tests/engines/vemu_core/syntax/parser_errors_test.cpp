// The three classes of syntax errors: raised (the whole text is
// unparsable), logged and skipped (one statement is lost), and silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::parseBody;
using parser_test::parseText;

// One text that must fail as a whole, paired with the exact message the failure must carry.
struct RaisedCase {
    std::string input;
    std::string error;
};

TEST(ParserErrors, RaisedErrorsMakeTheTextUnparsable) {
    const std::vector<RaisedCase> cases = {
        {"f ( { }", "Expected '{' after function name at line 1"},
        {"f : array when { }", "Expected '{' after function name at line 1"},
        {"f\n:\narray\ndefault { }", "Expected '{' after function name at line 4"},
        {"f", "Expected '{' after function name at line 1"},
        {"f {\n{\nx", "Expected '}' to close block at line 3"},
        {"f {\n{{name x }\n}", "Expected '{' to start block at line 2"},
        {"f { x = ) }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { x = 1 +\n}", "Unexpected token '\n' (type: 52) in expression at line 1"},
        {"f { a[1] = ) }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { return ) }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { parallel (1 }", "Expected ')' after expression at line 1"},
        {"f { void x ? }", "Unexpected token '}' (type: 30) in expression at line 1"},
        {"f { x = a ? b c }", "Expected ':' in ternary expression at line 1"},
        {"f { x = g(a b) }", "Expected ')' after function arguments at line 1"},
        {"f { x = (a b) }", "Expected ')' after expression at line 1"},
        {"f { x = (a, b c) }", "Expected ')' after array literal at line 1"},
        {"f { x = a[1 2] }", "Expected ']' after array index at line 1"},
        {"f { x = (a)[1, 2] }", "Expected ']' after array index at line 1"},
        {"f { x = { a", "Expected '}' after block literal at line 1"},
        {"f { x = a . }", "Expected identifier after '.' at line 1"},
        {"f { a[1] ,= 2 a[1 2] = 3 }", "Expected ']' after array index at line 1"},
        {"f {\na[1, 2] += 3 }",
         "Compound assignment on a range/slice lvalue is not supported (it would affect "
         "multiple elements) at line 2"},
        {"f { a[1, 2] %= 3 }",
         "Compound assignment on a range/slice lvalue is not supported (it would affect "
         "multiple elements) at line 1"},
        {"f { while ) { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { while x }", "Expected '{' after while condition at line 1"},
        {"f { while x {", "Expected '}' after while body at line 1"},
        {"f { for i = ) ;; { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { for ; x ; i += ) { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { for ;; x }", "Expected '{' after for header at line 1"},
        {"f { for ;; {\nx", "Expected '}' after for body at line 2"},
        {"f { foreach ) ; v { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { foreach a b { } }", "Expected ';' after array in foreach (got 'b' type=0) at line 1"},
        {"f { foreach a\n; v { } }",
         "Expected ';' after array in foreach (got '\n' type=52) at line 1"},
        {"f { foreach a; { } }", "Expected identifier after ';' in foreach at line 1"},
        {"f { foreach a; k, { } }", "Expected value identifier after ',' in foreach at line 1"},
        {"f { foreach a; v }", "Expected '{' after foreach header at line 1"},
        {"f { foreach a; v {", "Expected '}' after foreach body at line 1"},
        {"f { switch ) { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { switch x a }", "Expected '{' after switch expression at line 1"},
        {"f { switch x { ) } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { switch x { a", "Expected '}' after switch cases at line 1"},
        {"f { switch x { { return", "Expected '}' to close block at line 1"},
        {"f { case ) { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { case x a }", "Expected '{' after case expression at line 1"},
        {"f { case x { when ) { } } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { case x { when 1 { a", "Expected '}' to close when body at line 1"},
        {"f { case x { others { a", "Expected '}' to close others body at line 1"},
        {"f { case x { when 1 { a }", "Expected '}' after case body at line 1"},
        {"f { when ) { } }", "Unexpected token ')' (type: 28) in expression at line 1"},
        {"f { when 1 { a", "Expected '}' to close when body at line 1"},
    };
    // SCOPED_TRACE names the failing input, since every case shares the same two expectations.
    for (const RaisedCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseText(c.input);
        EXPECT_EQ(outcome.error, c.error);
        // A raised error must leave the tree text empty, so nothing read before the failure is
        // printed.
        EXPECT_EQ(outcome.tree, "");
    }
}

// The context line is written even when the error is raised. It shows two tokens before the
// failing ')', the token itself and two after it, with end of input shown as ''.
TEST(ParserErrors, UnexpectedTokenWritesItsContextFirst) {
    const auto outcome = parseText("f { x = ) }");
    EXPECT_EQ(outcome.log, "[Parser] Context: 'x' '=' ')' '}' '' \n");
}

// A body given to parseBody, the body tree it must print, and the exact stderr text it must log.
struct LoggedCase {
    std::string input;  // a function body
    std::string tree;
    std::string log;
};

TEST(ParserErrors, ExpressionStatementsAreLoggedAndSkipped) {
    const std::vector<LoggedCase> cases = {
        {")\ny", R"([(var "y")])",
         "[Parser] Context: '{' '\n' ')' '\n' 'y' \n"
         "[Parser] Error parsing expression: Unexpected token ')' (type: 28) in expression at "
         "line 2\n"},
        // "++" has no prefix form: the token is skipped, the name read alone.
        {"++x", R"([(var "x")])",
         "[Parser] Context: '{' '\n' '++' 'x' '\n' \n"
         "[Parser] Error parsing expression: Unexpected token '++' (type: 8) in expression at "
         "line 2\n"},
        // A number takes no index: the "[" and the "]" fail on their own.
        {"1[0]", R"([(num "1") (num "0")])",
         "[Parser] Context: '\n' '1' '[' '0' ']' \n"
         "[Parser] Error parsing expression: Unexpected token '[' (type: 31) in expression at "
         "line 2\n"
         "[Parser] Context: '[' '0' ']' '\n' '}' \n"
         "[Parser] Error parsing expression: Unexpected token ']' (type: 32) in expression at "
         "line 2\n"},
        {"@ x", R"([(var "x")])", "[Parser] Skipping unknown token at line 2\n"},
        // The token where the error arose is skipped too.
        {"a ? b c\nd", R"([(var "d")])",
         "[Parser] Error parsing expression: Expected ':' in ternary expression at line 2\n"},
    };
    for (const LoggedCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseBody(c.input);
        // An empty error means nothing was raised, so the text as a whole still parsed.
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_EQ(outcome.log, c.log);
    }
}

// The closing brace where the error arose ends f's body instead of being skipped, so g is still
// read as a separate function. f's body is empty because the failed statement is dropped.
TEST(ParserErrors, RecoveryStopsAtClosingBrace) {
    // The error arises at the "}": it is not skipped, and closes the body.
    const auto outcome = parseText("f { (1 + }\ng { }");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tree, "(function \"f\" \"\" [])\n(function \"g\" \"\" [])\n");
    EXPECT_EQ(outcome.log,
              "[Parser] Context: '1' '+' '}' '\n' 'g' \n"
              "[Parser] Error parsing expression: Unexpected token '}' (type: 30) in expression at "
              "line 1\n");
}

// A bad value on the right of "=" raises for the whole text. The same ')' standing alone as a
// statement is only dropped, which leaves an empty body.
TEST(ParserErrors, AssignmentValueIsRaisedWhereTheSameExpressionIsSkipped) {
    EXPECT_EQ(parseBody("x = )").error, "Unexpected token ')' (type: 28) in expression at line 2");
    const auto alone = parseBody(")");
    EXPECT_EQ(alone.error, "");
    EXPECT_EQ(alone.tree, "[]");
}

// "{ * }" fails inside a call's braced list, where "--" reads as an element separator. The second
// function checks that this reading does not outlast the failure: "x--" must still be read as a
// post-decrement.
TEST(ParserErrors, ErrorInsideBracedListRestoresDecrementReading) {
    // The failing element leaves its list; "--" after a name must read as a
    // post-decrement again in what follows.
    const auto outcome = parseText("f { g({ * }) }\nh { x-- }");
    // f keeps no statements because its failing call is dropped, while h parses normally.
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tree,
              "(function \"f\" \"\" [])\n"
              "(function \"h\" \"\" [(call \"__postdec__\" [(var \"x\")])])\n");
}

// These failures are replaced by a default and logged with only a context line, never an "Error
// parsing expression" line. A bad if or elseif condition becomes (num "1"), a bad for-header part
// becomes nil, and a raised error inside a case body drops that statement. Only z is left in the
// case body.
TEST(ParserErrors, SilentRecoveries) {
    const std::vector<LoggedCase> cases = {
        // A condition that does not parse becomes the literal 1.
        {"if ) { x }", R"([(if (num "1") [(block [(var "x")])] [])])",
         "[Parser] Context: '\n' 'if' ')' '{' 'x' \n"},
        {"if a { x } elseif ) b { y }",
         R"([(if (var "a") [(block [(var "x")])] [(if (num "1") [(block [(var "y")])] [])])])",
         "[Parser] Context: '}' 'elseif' ')' 'b' '{' \n"},
        // For-header expressions that fail leave their part empty.
        {"for ) ; x ; ) { y }", R"([(for nil (var "x") nil [(var "y")])])",
         "[Parser] Context: '\n' 'for' ')' ';' 'x' \n"
         "[Parser] Context: 'x' ';' ')' '{' 'y' \n"},
        {"for ; ) ; { y }", R"([(for nil nil nil [(var "y")])])",
         "[Parser] Context: 'for' ';' ')' ';' '{' \n"},
        // A bare statement in a case body whose error is raised is dropped.
        {"case x { y = ; z }", R"([(case (var "x") [] [(var "z")])])",
         "[Parser] Context: 'y' '=' ';' 'z' '}' \n"},
    };
    // Same checks as the logged cases: nothing raised, plus an exact tree and an exact log.
    for (const LoggedCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseBody(c.input);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_EQ(outcome.log, c.log);
    }
}

}  // namespace
