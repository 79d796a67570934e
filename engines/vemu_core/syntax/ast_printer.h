// A compact S-expression form of syntax trees, for tests and diagnostics.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "syntax/ast.h"

namespace AST {
// One node; an empty pointer prints as "nil".
std::string toSExpr(const NodePtr& node);
// A list of nodes as "[n1 n2 ...]", "[]" when empty.
std::string toSExpr(const NodeList& nodes);
// Parsed functions, one per line.
std::string toSExpr(const std::vector<std::shared_ptr<FunctionNode>>& functions);
}  // namespace AST
