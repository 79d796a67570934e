// Statement forms inside a function body, and the function heads around them.
#include <gtest/gtest.h>

#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::expectBodies;
using parser_test::parseBody;
using parser_test::parseText;
using parser_test::TreeCase;

// Dotted paths print as one name with the spaces dropped, so "a . b . c" gives "a.b.c" and a
// leading dot stays. Two statements may share a line with no separator, and a body made only of
// semicolons and line breaks prints as "[]".
TEST(ParserStatements, AssignmentsAndExpressions) {
    expectBodies({
        {"x = 1", R"([(assign "x" (num "1"))])"},
        {"a.b = 1", R"([(assign "a.b" (num "1"))])"},
        {"a . b . c = 1", R"([(assign "a.b.c" (num "1"))])"},
        {". x = 1", R"([(assign ".x" (num "1"))])"},
        {"x = 1 y = 2", R"([(assign "x" (num "1")) (assign "y" (num "2"))])"},
        {"x = 1; y", R"([(assign "x" (num "1")) (var "y")])"},
        {"\"hello\"", R"([(str "hello")])"},
        {"f(1)\n2", R"([(call "f" [(num "1")]) (num "2")])"},
        {"", "[]"},
        {";;\n;", "[]"},
    });
}

// Words before an opening brace ("talk", "two names") are dropped and only the block is kept. A
// word after a closing brace on the same line ("label") is dropped too, while the next line starts
// a new statement.
TEST(ParserStatements, BlocksAndNamedBlocks) {
    expectBodies({
        {"{ x }", R"([(block [(var "x")])])"},
        {"{ x } label\ny", R"([(block [(var "x")]) (var "y")])"},
        {"{\n}", R"([(block [])])"},
        {"talk { \"a\" }", R"([(block [(str "a")])])"},
        {"two names { \"a\" }", R"([(block [(str "a")])])"},
        // "{{name" drops both outer braces; their "}" close the enclosing bodies.
        {"{{name\n{ x }", R"([(block [(var "x")])])"},
        {"{{ \"x\" }}", R"([(block [(block [(str "x")])])])"},
    });
}

// "parallel" and "void" wrap the expression that follows in their own node, but followed by "=", a
// binary operator or nothing they are plain names. "void(1)" is a call named "void", "parallel x {
// y }" keeps only the block, and a return with no value prints "nil".
TEST(ParserStatements, ParallelVoidAndJumps) {
    expectBodies({
        {"parallel f(x)", R"([(parallel (call "f" [(var "x")]))])"},
        {"parallel \"s\"", R"([(parallel (str "s"))])"},
        {"parallel 1", R"([(parallel (num "1"))])"},
        {"parallel (a)", R"([(parallel (var "a"))])"},
        {"parallel -a", R"([(parallel (unop "-" (var "a")))])"},
        {"parallel !a", R"([(parallel (unop "!" (var "a")))])"},
        {"parallel &a", R"([(parallel (unop "&" (var "a")))])"},
        {"parallel x { y }", R"([(block [(var "y")])])"},
        {"parallel = 1", R"([(assign "parallel" (num "1"))])"},
        {"parallel", R"([(var "parallel")])"},
        {"parallel + a", R"([(binop "+" (var "parallel") (var "a"))])"},
        {"void f(x)", R"([(void (call "f" [(var "x")]))])"},
        {"void a . b", R"([(void (var "a.b"))])"},
        {"void(1)", R"([(call "void" [(num "1")])])"},
        {"void", R"([(var "void")])"},
        {"break\ncontinue", R"([(break) (continue)])"},
        {"return", R"([(return nil)])"},
        {"return;", R"([(return nil)])"},
        {"return; x", R"([(return nil) (var "x")])"},
        {"{ return }", R"([(block [(return nil)])])"},
        {"return 1 + 2", R"([(return (binop "+" (num "1") (num "2")))])"},
    });
}

// Without braces an if takes the one next statement, on its own line or the next, as its branch.
// "elseif", and "else" followed by "if", both nest a new if as the only element of the else list;
// a missing else prints as "[]".
TEST(ParserStatements, IfChains) {
    expectBodies({
        {"if a { x }", R"([(if (var "a") [(block [(var "x")])] [])])"},
        {"if a x", R"([(if (var "a") [(var "x")] [])])"},
        {"if a\nx", R"([(if (var "a") [(var "x")] [])])"},
        {"if a { x } else { y }",
         R"([(if (var "a") [(block [(var "x")])] [(block [(var "y")])])])"},
        {"if a { x }\nelse\ny", R"([(if (var "a") [(block [(var "x")])] [(var "y")])])"},
        {"if a { x } elseif b { y } else { z }",
         R"([(if (var "a") [(block [(var "x")])] [(if (var "b") [(block [(var "y")])] )"
         R"([(block [(var "z")])])])])"},
        {"if a { x } else\nif b { y }",
         R"([(if (var "a") [(block [(var "x")])] [(if (var "b") [(block [(var "y")])] [])])])"},
        {"if a { x }\nelseif b { y }\nelseif c { z }",
         R"([(if (var "a") [(block [(var "x")])] [(if (var "b") [(block [(var "y")])] )"
         R"([(if (var "c") [(block [(var "z")])] [])])])])"},
        {"if a { x }\ny", R"([(if (var "a") [(block [(var "x")])] []) (var "y")])"},
    });
}

// A loop's braces give its body list directly, with no block node as in "if a { x }". In for heads
// "i++" and "b[0] = 1" are lowered to "__postinc__" and "__assign__" calls, while "i += 2" becomes
// an assignment of "i + 2"; empty or missing parts print "nil".
TEST(ParserStatements, Loops) {
    // foreach prints the value name before the key name, with "" when there is no key, and a
    // parenthesised list becomes an "__array_literal__" call.
    expectBodies({
        {"while i < 3 { i += 1 }", R"([(while (binop "<" (var "i") (num "3")) )"
                                   R"([(assign "i" (binop "+" (var "i") (num "1")))])])"},
        {"while a\n{ }", R"([(while (var "a") [])])"},
        {"for i = 0; i < 3; i++ { x }",
         R"([(for (assign "i" (num "0")) (binop "<" (var "i") (num "3")) )"
         R"((call "__postinc__" [(var "i")]) [(var "x")])])"},
        {"for i = 0; i < 3; i += 2\n{ x }",
         R"([(for (assign "i" (num "0")) (binop "<" (var "i") (num "3")) )"
         R"((assign "i" (binop "+" (var "i") (num "2"))) [(var "x")])])"},
        {"for ; ; { x }", R"([(for nil nil nil [(var "x")])])"},
        {"for ;; { x }", R"([(for nil nil nil [(var "x")])])"},
        // An empty middle part makes the third part the condition.
        {"for i = 0;; i < 3 { x }",
         R"([(for (assign "i" (num "0")) (binop "<" (var "i") (num "3")) nil [(var "x")])])"},
        {"for f(); a; b[0] = 1 { }",
         R"([(for (call "f" []) (var "a") )"
         R"((call "__assign__" [(index "b" (num "0")) (num "1")]) [])])"},
        {"for i = 0; i < 3 { x }",
         R"([(for (assign "i" (num "0")) (binop "<" (var "i") (num "3")) nil [(var "x")])])"},
        {"foreach arr; v { x }", R"([(foreach (var "arr") "v" "" [(var "x")])])"},
        {"foreach arr; k, v { x }", R"([(foreach (var "arr") "v" "k" [(var "x")])])"},
        {"foreach\n(1, 2);\nk\n,\nv\n{ }",
         R"([(foreach (call "__array_literal__" [(num "1") (num "2")]) "v" "k" [])])"},
    });
}

// Alternatives are split by "--" or by line breaks, and neither shows in the list. A brace group
// inside the switch is flattened into the same list, and "-- a" at the start of a line is a
// comment, so no alternative is left.
TEST(ParserStatements, SwitchAlternatives) {
    // "y--" right before the closing brace still yields the alternative "y", but once the switch
    // has closed, the same text is a "__postdec__" call.
    expectBodies({
        {"switch x { a\nb\n--\nc }", R"([(switch (var "x") [(var "a") (var "b") (var "c")])])"},
        {"switch x { \"a\" -- \"b\" -- \"c\" }",
         R"([(switch (var "x") [(str "a") (str "b") (str "c")])])"},
        {"switch x {\n-- a\n}", R"([(switch (var "x") [])])"},
        {"switch x {\n}", R"([(switch (var "x") [])])"},
        {"switch x { { \"p\" -- \"q\" } \"r\" }",
         R"([(switch (var "x") [(str "p") (str "q") (str "r")])])"},
        {"switch x {\n{\n\"p\"\n--\n\"q\"\n}\n}", R"([(switch (var "x") [(str "p") (str "q")])])"},
        {"switch x { {} }", R"([(switch (var "x") [])])"},
        // A separator or line break before the closing brace ends the group.
        {"switch x { { \"p\" --\n} }", R"([(switch (var "x") [(str "p")])])"},
        {"switch x { {\n} }", R"([(switch (var "x") [])])"},
        {"switch x { y-- }", R"([(switch (var "x") [(var "y")])])"},
        {"switch x { a[0] -- b }", R"([(switch (var "x") [(index "a" (num "0")) (var "b")])])"},
        {"switch x {\na\n}\ny--",
         R"([(switch (var "x") [(var "a")]) (call "__postdec__" [(var "y")])])"},
    });
}

// A group that holds a statement keeps its braces and sits in the list as one block node, before
// the string that follows it.
TEST(ParserStatements, SwitchGroupOfStatementsIsOneBlock) {
    // The group is first tried as expressions: the failed attempt writes its
    // context line, then the braces are read as a block.
    const auto outcome = parseBody("switch x { { return 1 } \"z\" }");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tree, R"([(switch (var "x") [(block [(return (num "1"))]) (str "z")])])");
    // The whole log is this one context line: each token quoted and followed by a space, from the
    // switch's own brace to the group's closing brace.
    EXPECT_EQ(outcome.log, "[Parser] Context: '{' '{' 'return' '1' '}' \n");

    // Inside that block "--" is a post-decrement again, as outside the switch;
    // after it the alternatives read "--" as a separator once more.
    const auto decrement = parseBody("switch x { { y--\nreturn }\na -- b }");
    // The block keeps both of its statements, and "a -- b" after it yields two alternatives rather
    // than a decrement of a.
    EXPECT_EQ(decrement.tree,
              R"([(switch (var "x") [(block [(call "__postdec__" [(var "y")]) (return nil)]) )"
              R"((var "a") (var "b")])])");
}

// Values after "when" form a comma list that may continue on the next line after a comma, and
// "1-3" stays one subtraction. "others" and "default" both fill the last list, and a "when"
// outside any case still parses.
TEST(ParserStatements, CaseAndWhen) {
    // Once an others clause has been seen, the bare statement "after" is dropped, though the
    // default block still adds to the same list.
    expectBodies({
        {"case x {\nwhen 1, 2 { a }\nwhen 3\nb\nothers { c }\n}",
         R"([(case (var "x") [(when [(num "1") (num "2")] [(var "a")]) )"
         R"((when [(num "3")] [(var "b")])] [(var "c")])])"},
        {"case x { when 1,\n2 { } }", R"([(case (var "x") [(when [(num "1") (num "2")] [])] [])])"},
        {"case x { when 1-3 { a } }",
         R"([(case (var "x") [(when [(binop "-" (num "1") (num "3"))] [(var "a")])] [])])"},
        // Bare statements join the others list until an others clause is seen.
        {"case x {\n\"before\"\nothers { a }\n\"after\"\ndefault { b }\n}",
         R"([(case (var "x") [] [(str "before") (var "a") (var "b")])])"},
        {"case x { default a }", R"([(case (var "x") [] [(var "a")])])"},
        {"case x\n{\n}", R"([(case (var "x") [] [])])"},
        {"when 1, 2 { a }", R"([(when [(num "1") (num "2")] [(var "a")])])"},
        {"when 1\na", R"([(when [(num "1")] [(var "a")])])"},
    });
}

// A separating "--" prints as a "(combine)" node, even when it ends the body after a call.
// "a[0]--" is lowered to "__minus_assign__" with 1 instead of "__postdec__". On the right of "=",
// braces make an "__array_literal__" in which "--" separates elements even after a name.
TEST(ParserStatements, SeparatorsAndDecrements) {
    expectBodies({
        {"\"a\"\n--\n\"b\"", R"([(str "a") (combine) (str "b")])"},
        // Two strings on one line: a string takes no postfix "--".
        {"\"a\" -- \"b\"", R"([(str "a") (combine) (str "b")])"},
        {"1 -- 2", R"([(num "1") (combine) (num "2")])"},
        // After a name, on one line, "--" is a post-decrement.
        {"x -- y", R"([(call "__postdec__" [(var "x")]) (var "y")])"},
        {"x--", R"([(call "__postdec__" [(var "x")])])"},
        {"a[0]--", R"([(call "__minus_assign__" [(index "a" (num "0")) (num "1")])])"},
        {"f(x)\n--", R"([(call "f" [(var "x")]) (combine)])"},
        {"z = { x -- y }", R"([(assign "z" (call "__array_literal__" [(var "x") (var "y")]))])"},
        {"z = { a[0] -- b }",
         R"([(assign "z" (call "__array_literal__" [(index "a" (num "0")) (var "b")]))])"},
        // Two dashes before other text at the start of a line are a comment.
        {"-- note\nx", R"([(var "x")])"},
    });
}

// These texts are whole dictionaries, with one printed line per function. Options after ":" are
// lower-cased and joined by single spaces whatever their line breaks, a function with no options
// prints "", and semicolons and blank lines between functions are skipped.
TEST(ParserFunctions, HeadsAndOptions) {
    const std::vector<TreeCase> cases = {
        {"f { }", "(function \"f\" \"\" [])\n"},
        {"f : Array Nonoverload { }", "(function \"f\" \"array nonoverload\" [])\n"},
        {"f\n:\nArray\nVOID\n{ }", "(function \"f\" \"array void\" [])\n"},
        {"f: sequential\n{\n}", "(function \"f\" \"sequential\" [])\n"},
        {"a . b { }", "(function \"a.b\" \"\" [])\n"},
        {"E.Swap { }", "(function \"E.Swap\" \"\" [])\n"},
        {"f { }\ng { x }", "(function \"f\" \"\" [])\n(function \"g\" \"\" [(var \"x\")])\n"},
        {"\n;\nf { } ; g { }", "(function \"f\" \"\" [])\n(function \"g\" \"\" [])\n"},
        {"", ""},
        {"\n\n", ""},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseText(c.input);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_EQ(outcome.log, "");
    }
}

// A second head on the line of the first function's closing brace is not read. "g" vanishes
// without a word, and its two braces are each skipped with a "No progress" warning giving the
// token, a type number and the line.
TEST(ParserFunctions, IdentifierAfterClosingBraceIsSkipped) {
    const auto outcome = parseText("f { } g { }");
    EXPECT_EQ(outcome.tree, "(function \"f\" \"\" [])\n");
    EXPECT_EQ(outcome.log,
              "[Parser::parse] WARNING: No progress at token '{' (type=29) line 1, advancing\n"
              "[Parser::parse] WARNING: No progress at token '}' (type=30) line 1, advancing\n");
}

// Stray top-level tokens are skipped with one warning each, and the function after them still
// parses.
TEST(ParserFunctions, StrayTopLevelTokensAreSkipped) {
    const auto stray = parseText("}\nf { }");
    EXPECT_EQ(stray.tree, "(function \"f\" \"\" [])\n");
    EXPECT_EQ(stray.log,
              "[Parser::parse] WARNING: No progress at token '}' (type=30) line 1, advancing\n");

    const auto number = parseText("12 f { }");
    EXPECT_EQ(number.tree, "(function \"f\" \"\" [])\n");
    EXPECT_EQ(number.log,
              "[Parser::parse] WARNING: No progress at token '12' (type=2) line 1, advancing\n");
}

// Input that ends inside a body keeps what was read, raises no error and logs one warning naming
// the function.
TEST(ParserFunctions, UnterminatedFunctionIsKept) {
    const auto outcome = parseText("f {\n\"a\"\n");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tree, "(function \"f\" \"\" [(str \"a\")])\n");
    EXPECT_EQ(outcome.log, "[Parser] WARNING: Function 'f' ended at EOF instead of '}'\n");
}

// An empty token list and a list holding one default-constructed Token both give no functions and
// write nothing to stderr.
TEST(ParserFunctions, EmptyTokenListGivesNothing) {
    testing::internal::CaptureStderr();
    Parser parser({});
    EXPECT_TRUE(parser.parse().empty());
    Parser onlyEnd({Token{}});
    EXPECT_TRUE(onlyEnd.parse().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
