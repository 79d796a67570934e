// Dictionary text handed to built-ins at run time (EVAL, APPEND_RUNTIME_DIC,
// ISEVALUABLE) goes through the same lexer and parser as a loaded file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "syntax/ast.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"

// Every function the text defines, in source order. Throws the parser's
// std::runtime_error (a text ending in " at line N") on a syntax error.
inline std::vector<std::shared_ptr<AST::FunctionNode>> parseScriptText(std::string text) {
    return Parser(Lexer(std::move(text)).tokenize()).parse();
}
