/*
 * Checks AST::toSExpr, which turns nodes, node lists and whole function lists into S-expression
 * text. It also checks what node constructors work out from their text: operator codes and whether
 * a string literal is constant. Small helpers build each node kind, and most tests walk a table of
 * nodes and expected texts. In the output a node is (kind fields...), a child list sits in square
 * brackets, an empty pointer is nil, and names, operators, options and literal texts share one
 * quoting.
 */
#include "syntax/ast_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using AST::NodeList;
using AST::NodePtr;

// The second LiteralNode argument marks a string, so false makes a number literal, printed as num
// with its text exactly as written.
NodePtr num(std::string text) {
    return std::make_shared<AST::LiteralNode>(std::move(text), false);
}
NodePtr str(std::string text) {
    return std::make_shared<AST::LiteralNode>(std::move(text), true);
}
NodePtr var(std::string name) {
    return std::make_shared<AST::VariableNode>(std::move(name));
}
// With no arguments the list prints empty: (call "f" []).
NodePtr call(std::string name, NodeList args = {}) {
    return std::make_shared<AST::CallNode>(std::move(name), std::move(args));
}
std::shared_ptr<AST::WhenClauseNode> when(NodeList values, NodeList body) {
    return std::make_shared<AST::WhenClauseNode>(std::move(values), std::move(body));
}

// Options are set after construction; they print between the name and the body, and as "" when
// left empty.
std::shared_ptr<AST::FunctionNode> function(std::string name, NodeList body,
                                            std::string options = "") {
    auto f = std::make_shared<AST::FunctionNode>(std::move(name), std::move(body));
    f->options = std::move(options);
    return f;
}

// One case per node kind. Elseif is a nested if inside the else list. Missing for parts and a bare
// return print nil. Foreach prints its list, its value name and its key name, which is "" without
// a key. Case prints its subject, its when clauses and its else list. ArrayAccessNode prints as
// index with a bare name. Number texts such as 0x1F and 12.5 are never normalized.
TEST(AstPrinter, EveryNodeKind) {
    const struct {
        const char* name;
        NodePtr node;
        std::string expected;
    } cases[] = {
        {"function", function("g", {}, "array nonoverlap"),
         R"((function "g" "array nonoverlap" []))"},
        {"block", std::make_shared<AST::BlockNode>(NodeList{var("a"), str("b")}),
         R"((block [(var "a") (str "b")]))"},
        {"empty block", std::make_shared<AST::BlockNode>(NodeList{}), "(block [])"},
        {"bare return", std::make_shared<AST::ReturnNode>(nullptr), "(return nil)"},
        {"return", std::make_shared<AST::ReturnNode>(num("1")), R"((return (num "1")))"},
        {"assignment", std::make_shared<AST::AssignmentNode>("_x", str("v")),
         R"((assign "_x" (str "v")))"},
        {"if with elseif and else",
         std::make_shared<AST::IfNode>(
             var("a"), NodeList{str("x")},
             NodeList{std::make_shared<AST::IfNode>(
                 var("b"), NodeList{},
                 NodeList{std::make_shared<AST::BlockNode>(NodeList{var("z")})})}),
         R"((if (var "a") [(str "x")] [(if (var "b") [] [(block [(var "z")])])]))"},
        {"while",
         std::make_shared<AST::WhileNode>(num("1"), NodeList{std::make_shared<AST::BreakNode>()}),
         R"((while (num "1") [(break)]))"},
        {"for without parts", std::make_shared<AST::ForNode>(nullptr, nullptr, nullptr, NodeList{}),
         "(for nil nil nil [])"},
        {"for",
         std::make_shared<AST::ForNode>(
             std::make_shared<AST::AssignmentNode>("i", num("0")),
             std::make_shared<AST::BinaryOpNode>("<", var("i"), num("3")),
             std::make_shared<AST::AssignmentNode>("i", num("1")),
             NodeList{std::make_shared<AST::ContinueNode>()}),
         R"((for (assign "i" (num "0")) (binop "<" (var "i") (num "3")) (assign "i" (num "1")) [(continue)]))"},
        {"foreach with one variable",
         std::make_shared<AST::ForeachNode>(var("list"), "v", NodeList{var("v")}, ""),
         R"((foreach (var "list") "v" "" [(var "v")]))"},
        {"foreach with key", std::make_shared<AST::ForeachNode>(var("h"), "v", NodeList{}, "k"),
         R"((foreach (var "h") "v" "k" []))"},
        {"switch",
         std::make_shared<AST::SwitchNode>(
             var("i"), NodeList{str("a"), std::make_shared<AST::BlockNode>(NodeList{str("b")})}),
         R"((switch (var "i") [(str "a") (block [(str "b")])]))"},
        {"case",
         std::make_shared<AST::CaseNode>(
             var("s"),
             std::vector<std::shared_ptr<AST::WhenClauseNode>>{
                 when({str("a"), str("b")}, {str("A")}), when({num("1")}, {})},
             NodeList{str("other")}),
         R"((case (var "s") [(when [(str "a") (str "b")] [(str "A")]) (when [(num "1")] [])] [(str "other")]))"},
        {"case without clauses",
         std::make_shared<AST::CaseNode>(
             var("s"), std::vector<std::shared_ptr<AST::WhenClauseNode>>{}, NodeList{}),
         R"((case (var "s") [] []))"},
        {"when alone", when({num("1"), num("2")}, {str("x")}),
         R"((when [(num "1") (num "2")] [(str "x")]))"},
        {"break", std::make_shared<AST::BreakNode>(), "(break)"},
        {"continue", std::make_shared<AST::ContinueNode>(), "(continue)"},
        {"combine", std::make_shared<AST::CombineNode>(), "(combine)"},
        {"void", std::make_shared<AST::VoidNode>(call("f")), R"((void (call "f" [])))"},
        {"binary", std::make_shared<AST::BinaryOpNode>("&&", var("a"), var("b")),
         R"((binop "&&" (var "a") (var "b")))"},
        {"binary with empty side", std::make_shared<AST::BinaryOpNode>("+", nullptr, num("1")),
         R"((binop "+" nil (num "1")))"},
        {"unary", std::make_shared<AST::UnaryOpNode>("-", var("x")), R"((unop "-" (var "x")))"},
        {"reference", std::make_shared<AST::UnaryOpNode>("&", var("x")), R"((unop "&" (var "x")))"},
        {"ternary", std::make_shared<AST::TernaryNode>(var("c"), num("1"), num("2")),
         R"((ternary (var "c") (num "1") (num "2")))"},
        {"call", call("STRLEN", {str("abc"), num("0x1F")}),
         R"((call "STRLEN" [(str "abc") (num "0x1F")]))"},
        {"variable", var("E.Swap"), R"((var "E.Swap"))"},
        {"string literal", str("12"), R"((str "12"))"},
        {"number literal", num("12.5"), R"((num "12.5"))"},
        {"array access", std::make_shared<AST::ArrayAccessNode>("a", num("2")),
         R"((index "a" (num "2")))"},
        {"parallel", std::make_shared<AST::ParallelNode>(call("g")), R"((parallel (call "g" [])))"},
        {"empty pointer", nullptr, "nil"},
    };
    // The trace tags any failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AST::toSExpr(c.node), c.expected);
    }
}

// Quote and backslash get a backslash. Newline, CR and tab print as \n, \r and \t. Other bytes
// below 0x20, NUL included, print as \x with two lowercase hex digits. DEL and the high bytes
// tested here pass through raw.
TEST(AstPrinter, TextEscapes) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"l1\nl2\r\tx", R"("l1\nl2\r\tx")"},
        {"\x01\x1f\x1b"s, R"("\x01\x1f\x1b")"},
        {"a\0b"s, R"("a\x00b")"},
        {"\x7f~ ", "\"\x7f~ \""},
        {"\xE3\x81\x82\xFF\x80", "\"\xE3\x81\x82\xFF\x80\""},
    };
    // The s suffix keeps a\0b at three bytes. PrintToString puts each input in the trace with its
    // bytes escaped.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(AST::toSExpr(str(c.text)), "(str " + c.expected + ")");
        // Names, operators and options go through the same quoting.
        EXPECT_EQ(AST::toSExpr(var(c.text)), "(var " + c.expected + ")");
        EXPECT_EQ(AST::toSExpr(function("f", {}, c.text)),
                  "(function \"f\" " + c.expected + " [])");
    }
}

// Items are joined by single spaces inside brackets, an empty list gives [], and a null item
// prints nil instead of being skipped.
TEST(AstPrinter, NodeLists) {
    EXPECT_EQ(AST::toSExpr(NodeList{}), "[]");
    EXPECT_EQ(AST::toSExpr(NodeList{var("a")}), R"([(var "a")])");
    EXPECT_EQ(AST::toSExpr(NodeList{var("a"), nullptr, std::make_shared<AST::CombineNode>()}),
              R"([(var "a") nil (combine)])");
}

// Each function prints on its own line ending in a newline, and an empty list gives "", not [].
TEST(AstPrinter, FunctionsOnePerLine) {
    const auto f = function(
        "f", {std::make_shared<AST::AssignmentNode>(
                 "x", std::make_shared<AST::BinaryOpNode>(
                          "+", num("1"), std::make_shared<AST::ArrayAccessNode>("a", num("2"))))});
    const auto g = function("OnBoot", {str("hi"), std::make_shared<AST::CombineNode>(), str("yo")},
                            "nonoverlap");
    EXPECT_EQ(AST::toSExpr(std::vector<std::shared_ptr<AST::FunctionNode>>{f, g}),
              "(function \"f\" \"\" [(assign \"x\" (binop \"+\" (num \"1\") (index \"a\" (num "
              "\"2\"))))])\n"
              "(function \"OnBoot\" \"nonoverlap\" [(str \"hi\") (combine) (str \"yo\")])\n");
    EXPECT_EQ(AST::toSExpr(std::vector<std::shared_ptr<AST::FunctionNode>>{}), "");
}

}  // namespace

// Operator texts are views of one stored spelling; a text the parser never
// makes, in a node built by hand, keeps its characters all the same.
TEST(AstOperators, EveryOperatorTextKeepsItsSpelling) {
    // op keeps the exact text passed in, even for ** and <>; the loop variable copies each
    // literal, so the comparison checks the stored text against its own spelling.
    for (const std::string op : {"+", "<=", "_in_", "**", "<>"}) {
        const AST::BinaryOpNode binary(std::string(op), nullptr, nullptr);
        EXPECT_EQ(binary.op, op);
    }
    // An unknown spelling gets the Unknown code, and the node is still built.
    EXPECT_EQ(AST::BinaryOpNode("**", nullptr, nullptr).opcode, AST::BinaryOperator::Unknown);
    // Unary nodes follow the same rule: ~ keeps its spelling and gets the Unknown code.
    const AST::UnaryOpNode unary(std::string("~"), nullptr);
    EXPECT_EQ(unary.op, "~");
    EXPECT_EQ(unary.opcode, AST::UnaryOperator::Unknown);
}

// A string literal is worked out once unless "%(" or "%[" occurs in it.
TEST(AstLiterals, ConstantUnlessAnEmbeddingMayOccur) {
    // The check looks for "%(" or "%[" anywhere in the text. A space between % and the bracket
    // keeps the literal constant, while %%( and x%%[ still count as embeddings.
    const std::vector<std::pair<std::string, bool>> strings = {
        {"plain", true},  {"50%", true},      {"% (x)", true},   {"100% [x]", true},
        {"%", true},      {"a%(b)", false},   {"%[0]", false},   {"%%(", false},
        {"x%%[", false},  {"%%%", true},
    };
    for (const auto& [text, constant] : strings)
        EXPECT_EQ(AST::LiteralNode(text, true).isConstant, constant) << text;
    // A number literal stays constant even when its text holds %(.
    EXPECT_TRUE(AST::LiteralNode("%(", false).isConstant);
}
