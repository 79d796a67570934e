// Assignments, compound assignments, increments and index forms lowered to
// assignment nodes and internal operator calls, at statement level and
// inside expressions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_test_support.h"

namespace {

using parser_test::expectBodies;
using parser_test::parseBody;
using parser_test::TreeCase;

// At statement level, "=" on a plain name becomes an assign node. Compound operators are expanded,
// so "x += 1" becomes assign x (x + 1). ",=" is the exception and becomes an
// __array_concat_assign__ call. Inside an expression, as the right side or in parentheses, an
// assignment stays a call named after its operator.
TEST(ParserLowering, StatementAssignmentsToPlainNames) {
    expectBodies({
        {"x = 1", R"([(assign "x" (num "1"))])"},
        {"x += 1", R"([(assign "x" (binop "+" (var "x") (num "1")))])"},
        {"x -= 1", R"([(assign "x" (binop "-" (var "x") (num "1")))])"},
        {"x *= 1", R"([(assign "x" (binop "*" (var "x") (num "1")))])"},
        {"x /= 1", R"([(assign "x" (binop "/" (var "x") (num "1")))])"},
        {"x %= 1", R"([(assign "x" (binop "%" (var "x") (num "1")))])"},
        {"a.b += 1", R"([(assign "a.b" (binop "+" (var "a.b") (num "1")))])"},
        {"x ,= 5", R"([(call "__array_concat_assign__" [(var "x") (num "5")])])"},
        {"x = y = 1", R"([(assign "x" (call "__assign__" [(var "y") (num "1")]))])"},
        {"y = (x ,= 5)", R"([(assign "y" (call "__concat_assign__" [(var "x") (num "5")]))])"},
        {"y = (x += 1)", R"([(assign "y" (call "__plus_assign__" [(var "x") (num "1")]))])"},
    });
}

// Any element target becomes a call named after the operator, with the index node as its first
// argument. A two-value range becomes __range_assign__ with the array, both bounds and the value,
// and a third bound is dropped: a[1, 2, 9] matches a[1, 2]. Two index groups make the target an
// __index__ call, so the general call form is used.
TEST(ParserLowering, StatementAssignmentsToElementsAndRanges) {
    expectBodies({
        {"a[1] = 2", R"([(call "__assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a[1] += 2", R"([(call "__plus_assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a[1] -= 2", R"([(call "__minus_assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a[1] *= 2", R"([(call "__star_assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a[1] /= 2", R"([(call "__slash_assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a[1] %= 2", R"([(call "__percent_assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a[1] ,= 2", R"([(call "__concat_assign__" [(index "a" (num "1")) (num "2")])])"},
        {"a.b[i + 1] = 2",
         R"([(call "__assign__" [(index "a.b" (binop "+" (var "i") (num "1"))) (num "2")])])"},
        {"a[b[0]] = 2", R"([(call "__assign__" [(index "a" (index "b" (num "0"))) (num "2")])])"},
        {"a[1, 2] = 3", R"([(call "__range_assign__" [(var "a") (num "1") (num "2") (num "3")])])"},
        {"a[1, 2, 9] = 3",
         R"([(call "__range_assign__" [(var "a") (num "1") (num "2") (num "3")])])"},
        {"a[1, 2] ,= 3",
         R"([(call "__range_concat_assign__" [(var "a") (num "1") (num "2") (num "3")])])"},
        // Two index groups are an expression: the general assignment form.
        {"a[1][2] = 3",
         R"([(call "__assign__" [(call "__index__" [(index "a" (num "1")) (num "2")]) )"
         R"((num "3")])])"},
        {"a[1][2] += 3",
         R"([(call "__plus_assign__" [(call "__index__" [(index "a" (num "1")) (num "2")]) )"
         R"((num "3")])])"},
    });
}

// Inside an expression any target is accepted, even a call result or a string literal. No target
// check is made at this level.
TEST(ParserLowering, AssignmentsInsideExpressions) {
    expectBodies({
        {"(x = 1)", R"([(call "__assign__" [(var "x") (num "1")])])"},
        {"(x ,= 1)", R"([(call "__concat_assign__" [(var "x") (num "1")])])"},
        {"(x += 1)", R"([(call "__plus_assign__" [(var "x") (num "1")])])"},
        {"(x -= 1)", R"([(call "__minus_assign__" [(var "x") (num "1")])])"},
        {"(x *= 1)", R"([(call "__star_assign__" [(var "x") (num "1")])])"},
        {"(x /= 1)", R"([(call "__slash_assign__" [(var "x") (num "1")])])"},
        {"(x %= 1)", R"([(call "__percent_assign__" [(var "x") (num "1")])])"},
        {"f(x) = 1", R"([(call "__assign__" [(call "f" [(var "x")]) (num "1")])])"},
        {"\"s\" = 1", R"([(call "__assign__" [(str "s") (num "1")])])"},
        {"f(a[0] = 2)", R"([(call "f" [(call "__assign__" [(index "a" (num "0")) (num "2")])])])"},
    });
}

// On plain names, "++" and "--" become __postinc__ and __postdec__ calls. On element targets they
// become __plus_assign__ or __minus_assign__ with the value 1. This holds inside larger
// expressions too, as in "y = a[i]++ * 2".
TEST(ParserLowering, IncrementsAndDecrements) {
    expectBodies({
        {"x++", R"([(call "__postinc__" [(var "x")])])"},
        {"a.b++", R"([(call "__postinc__" [(var "a.b")])])"},
        {"x--", R"([(call "__postdec__" [(var "x")])])"},
        {"y = x++ + 1", R"([(assign "y" (binop "+" (call "__postinc__" [(var "x")]) (num "1")))])"},
        {"a[0]++", R"([(call "__plus_assign__" [(index "a" (num "0")) (num "1")])])"},
        {"a[0]--", R"([(call "__minus_assign__" [(index "a" (num "0")) (num "1")])])"},
        {"a[0][1]++",
         R"([(call "__plus_assign__" [(call "__index__" [(index "a" (num "0")) (num "1")]) )"
         R"((num "1")])])"},
        {"y = a[i]++ * 2",
         R"([(assign "y" (binop "*" (call "__plus_assign__" [(index "a" (var "i")) (num "1")]) )"
         R"((num "2")))])"},
    });
}

// The tree keeps only the indexed expression, and the log must show that the leftover "++" failed
// on its own.
TEST(ParserLowering, IncrementNeedsAnElementTarget) {
    // A call result, a range or a parenthesised index is no element target:
    // the "++" is left over and fails as a statement of its own.
    const std::vector<TreeCase> cases = {
        {"f(x)[0]++", R"([(call "__index__" [(call "f" [(var "x")]) (num "0")])])"},
        {"a[0, 1]++", R"([(call "__range__" [(var "a") (num "0") (num "1")])])"},
        {"(a)[0]++", R"([(call "__index__" [(var "a") (num "0")])])"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseBody(c.input);
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_NE(outcome.log.find("Unexpected token '++' (type: 8)"), std::string::npos);
    }
}

// A single index on a plain name gives an index node. Any other base, such as a call result, a
// string, a parenthesised name or an earlier index, is wrapped in an __index__ call. Two or more
// values make a __range__ call that keeps every value, so a[1, 2, 3] keeps 3, unlike a range
// assignment.
TEST(ParserLowering, IndexForms) {
    expectBodies({
        {"a[0]", R"([(index "a" (num "0"))])"},
        {"a[0][1]", R"([(call "__index__" [(index "a" (num "0")) (num "1")])])"},
        {"a[1, 2]", R"([(call "__range__" [(var "a") (num "1") (num "2")])])"},
        {"a[1, 2, 3]", R"([(call "__range__" [(var "a") (num "1") (num "2") (num "3")])])"},
        {"a[0][1, 2]", R"([(call "__range__" [(index "a" (num "0")) (num "1") (num "2")])])"},
        {"a[1, 2][0]",
         R"([(call "__index__" [(call "__range__" [(var "a") (num "1") (num "2")]) (num "0")])])"},
        {"f(x)[0]", R"([(call "__index__" [(call "f" [(var "x")]) (num "0")])])"},
        {"f(x)[0, 1]", R"([(call "__range__" [(call "f" [(var "x")]) (num "0") (num "1")])])"},
        {"\"abc\"[1]", R"([(call "__index__" [(str "abc") (num "1")])])"},
        {"\"abc\"[1, 2]", R"([(call "__range__" [(str "abc") (num "1") (num "2")])])"},
        {"\"abc\"[1][0]",
         R"([(call "__index__" [(call "__index__" [(str "abc") (num "1")]) (num "0")])])"},
        {"(a)[0]", R"([(call "__index__" [(var "a") (num "0")])])"},
        {"(1, 2)[0][1]", R"([(call "__index__" [(call "__index__" [(call "__array_literal__" )"
                         R"([(num "1") (num "2")]) (num "0")]) (num "1")])])"},
    });
}

}  // namespace
