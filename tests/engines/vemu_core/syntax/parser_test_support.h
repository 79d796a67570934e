// Shared helpers of the parser tests: parse a text and report the printed
// tree, the error text and everything logged meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "syntax/ast_printer.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"

namespace parser_test {

struct Outcome {
    std::string tree;   // printed functions (or body), "" after an error
    std::string error;  // text of the raised error, "" when none
    std::string log;    // everything written to stderr
};

// Runs one parse and gathers its outcome: `parse` returns the printed tree.
template <typename Parse>
Outcome outcomeOf(Parse parse) {
    Outcome outcome;
    testing::internal::CaptureStderr();
    try {
        outcome.tree = parse();
    } catch (const std::runtime_error& error) {
        outcome.error = error.what();
    }
    outcome.log = testing::internal::GetCapturedStderr();
    return outcome;
}

// A whole dictionary text: the printed functions, one per line.
inline Outcome parseText(const std::string& text) {
    return outcomeOf([&] { return AST::toSExpr(Parser(Lexer(text).tokenize()).parse()); });
}

// The same text with the parser reading tokens from the lexer as it goes,
// as a dictionary load does.
inline Outcome parseTextStreaming(const std::string& text) {
    return outcomeOf([&] { return AST::toSExpr(Parser(Lexer(text)).parse()); });
}

// Statements written inside one function "f" on lines of their own (the
// first on line 2): the printed body list.
inline Outcome parseBody(const std::string& statements) {
    return outcomeOf([&] {
        const auto functions = Parser(Lexer("f {\n" + statements + "\n}\n").tokenize()).parse();
        return functions.size() == 1 ? AST::toSExpr(functions[0]->body) : AST::toSExpr(functions);
    });
}

// For trees too deep to print on a test thread's stack: the number of
// functions in place of the printed tree.
inline Outcome parseWithoutPrinting(const std::string& text) {
    return outcomeOf([&] {
        return std::to_string(Parser(Lexer(text).tokenize()).parse().size()) + " functions";
    });
}

// One expression through the public expression entry.
inline Outcome parseExpressionText(const std::string& text) {
    return outcomeOf([&] { return AST::toSExpr(Parser(Lexer(text).tokenize()).parseExpression()); });
}

// A text with one table row per case: input and the expected tree.
struct TreeCase {
    std::string input;
    std::string tree;
};

// Swallows what is written to std::cerr for a scope and counts the lines,
// for inputs that log far too much to capture.
class CerrLineCounter : private std::streambuf {
public:
    CerrLineCounter() : previous(std::cerr.rdbuf(this)) {}
    ~CerrLineCounter() override { std::cerr.rdbuf(previous); }
    CerrLineCounter(const CerrLineCounter&) = delete;
    CerrLineCounter& operator=(const CerrLineCounter&) = delete;

    uint64_t lines() const { return count; }
    const std::string& lastLine() const { return last; }

private:
    std::streambuf* previous;
    uint64_t count = 0;
    std::string line;
    std::string last;

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (c == '\n') {
            ++count;
            last = line;
            line.clear();
        } else {
            line += traits_type::to_char_type(c);
        }
        return c;
    }
};

// Each statement text parses without error or log into the given tree.
inline void expectBodies(const std::vector<TreeCase>& cases) {
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.input);
        const auto outcome = parseBody(c.input);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.tree, c.tree);
        EXPECT_EQ(outcome.log, "");
    }
}

}  // namespace parser_test
