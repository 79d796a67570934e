// Building expression nodes while keeping count of the height of the tree.
#include <algorithm>
#include <utility>

#include "syntax/parser.h"

// Wraps a node one level above its tallest child: a child of height 3 gives 4. A child already at
// kMaxHeight raises the nesting error, so no tree built here grows past that height.
Parser::Expr Parser::grown(AST::NodePtr node, uint32_t childHeight) const {
    if (childHeight >= kMaxHeight) throw nestingError();
    return Expr{std::move(node), childHeight + 1};
}

Parser::Expr Parser::leaf(AST::NodePtr node) const {
    return Expr{std::move(node), 1};
}

Parser::Expr Parser::call(const std::string& name, std::vector<Expr> arguments) const {
    AST::NodeList nodes;
    nodes.reserve(arguments.size());
    // Starts at 0 so a call with no arguments gets height 1, like a leaf.
    uint32_t height = 0;
    for (Expr& argument : arguments) {
        height = std::max(height, argument.height);
        nodes.push_back(std::move(argument.node));
    }
    return grown(AST::makeNode<AST::CallNode>(name, std::move(nodes)), height);
}

Parser::Expr Parser::binary(AST::BinaryOperator op, Expr left, Expr right) const {
    // Only the taller operand counts: heights 2 and 5 give a node of height 6.
    const uint32_t height = std::max(left.height, right.height);
    return grown(AST::makeNode<AST::BinaryOpNode>(op, std::move(left.node), std::move(right.node)),
                 height);
}

Parser::Expr Parser::unary(AST::UnaryOperator op, Expr operand) const {
    return grown(AST::makeNode<AST::UnaryOpNode>(op, std::move(operand.node)), operand.height);
}
