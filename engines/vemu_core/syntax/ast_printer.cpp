/*
 * Renders syntax trees as compact S-expressions. appendNode switches on a node's kind, casts it to
 * the matching node type, and builds a temporary Form that writes "(word", then each field after
 * one blank, then ")". Text fields are quoted and escaped by appendQuoted, child nodes recurse
 * through appendNode, and child lists go through appendList as bracketed, blank-separated items. A
 * null child prints as "nil". Every helper appends to one output string passed by reference, so
 * nothing is built and then copied.
 */
#include "syntax/ast_printer.h"

#include <string_view>

namespace AST {
namespace {

// Escapes the quote, the backslash, line feed, carriage return and tab by name. Any other byte
// below 0x20 becomes "\x" and two lowercase hex digits: 0x1B gives c >> 4 = 1 and c & 0x0F = 11,
// so "\x1b". Every other byte is copied unchanged, so UTF-8 text passes through as is.
void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Bytes from 0x80 upward would be negative as a signed char and would pass the "< 0x20"
        // test; as unsigned they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0F];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Declared ahead because appendList and Form call it before its definition, and it calls them in
// turn to recurse into children.
void appendNode(std::string& out, const Node* node);

// The template accepts any vector of pointers that have get(), so both NodeList and the vector of
// FunctionNode pointers fit. Two items give "[a b]"; an empty vector gives "[]".
template <typename Ptr, typename Alloc>
void appendList(std::string& out, const std::vector<Ptr, Alloc>& nodes) {
    out += '[';
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (i > 0) out += ' ';
        appendNode(out, nodes[i].get());
    }
    out += ']';
}

// Writes one node as "(word field field ...)": the opening at construction,
// each field after one blank, and the closing parenthesis when the form ends.
class Form {
public:
    Form(std::string& target, const char* word) : out(target) {
        out += '(';
        out += word;
    }
    // In appendNode each Form is a temporary, so the destructor runs at the end of the full
    // statement, after every chained field call, and the ")" lands after the last child.
    ~Form() { out += ')'; }
    // A copy would write a second ")" when it is destroyed.
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Form& text(std::string_view value) {
        out += ' ';
        appendQuoted(out, value);
        return *this;
    }
    Form& node(const NodePtr& child) {
        out += ' ';
        appendNode(out, child.get());
        return *this;
    }
    template <typename Ptr, typename Alloc>
    Form& list(const std::vector<Ptr, Alloc>& children) {
        out += ' ';
        appendList(out, children);
        return *this;
    }

private:
    std::string& out;
};

void appendNode(std::string& out, const Node* node) {
    if (node == nullptr) {
        out += "nil";
        return;
    }
    switch (node->kind) {
        case NodeType::FUNCTION: {
            const auto& n = static_cast<const FunctionNode&>(*node);
            Form(out, "function").text(n.name).text(n.options).list(n.body);
            return;
        }
        case NodeType::BLOCK:
            Form(out, "block").list(static_cast<const BlockNode&>(*node).statements);
            return;
        case NodeType::RETURN:
            Form(out, "return").node(static_cast<const ReturnNode&>(*node).value);
            return;
        case NodeType::ASSIGNMENT: {
            const auto& n = static_cast<const AssignmentNode&>(*node);
            Form(out, "assign").text(n.name).node(n.value);
            return;
        }
        case NodeType::IF: {
            const auto& n = static_cast<const IfNode&>(*node);
            // Both branches are always written, so an empty else branch shows as "[]" and the
            // field count stays fixed.
            Form(out, "if").node(n.condition).list(n.thenBranch).list(n.elseBranch);
            return;
        }
        case NodeType::WHILE: {
            const auto& n = static_cast<const WhileNode&>(*node);
            Form(out, "while").node(n.condition).list(n.body);
            return;
        }
        case NodeType::FOR: {
            const auto& n = static_cast<const ForNode&>(*node);
            // A missing init, condition or step prints as "nil" in its own place, so positions
            // still line up.
            Form(out, "for").node(n.init).node(n.condition).node(n.step).list(n.body);
            return;
        }
        case NodeType::FOREACH: {
            const auto& n = static_cast<const ForeachNode&>(*node);
            Form(out, "foreach").node(n.collection).text(n.valueVar).text(n.keyVar).list(n.body);
            return;
        }
        case NodeType::SWITCH: {
            const auto& n = static_cast<const SwitchNode&>(*node);
            Form(out, "switch").node(n.selector).list(n.alternatives);
            return;
        }
        case NodeType::CASE: {
            const auto& n = static_cast<const CaseNode&>(*node);
            Form(out, "case").node(n.subject).list(n.whenClauses).list(n.others);
            return;
        }
        case NodeType::WHEN_CLAUSE: {
            const auto& n = static_cast<const WhenClauseNode&>(*node);
            Form(out, "when").list(n.values).list(n.body);
            return;
        }
        case NodeType::BREAK:
            // A Form with no fields writes just "(break)".
            Form(out, "break");
            return;
        case NodeType::CONTINUE:
            Form(out, "continue");
            return;
        case NodeType::COMBINE:
            Form(out, "combine");
            return;
        case NodeType::VOID:
            Form(out, "void").node(static_cast<const VoidNode&>(*node).expression);
            return;
        case NodeType::BINARY_OP: {
            const auto& n = static_cast<const BinaryOpNode&>(*node);
            // For "a + 1" this gives (binop "+" (var "a") (num "1")).
            Form(out, "binop").text(n.op).node(n.left).node(n.right);
            return;
        }
        case NodeType::UNARY_OP: {
            const auto& n = static_cast<const UnaryOpNode&>(*node);
            Form(out, "unop").text(n.op).node(n.operand);
            return;
        }
        case NodeType::TERNARY: {
            const auto& n = static_cast<const TernaryNode&>(*node);
            Form(out, "ternary").node(n.condition).node(n.thenExpr).node(n.elseExpr);
            return;
        }
        case NodeType::CALL: {
            const auto& n = static_cast<const CallNode&>(*node);
            Form(out, "call").text(n.name).list(n.arguments);
            return;
        }
        case NodeType::VARIABLE:
            Form(out, "var").text(static_cast<const VariableNode&>(*node).name);
            return;
        case NodeType::LITERAL: {
            const auto& n = static_cast<const LiteralNode&>(*node);
            // The word is chosen by isString, but the text is quoted either way: the number 12
            // prints as (num "12").
            Form(out, n.isString ? "str" : "num").text(n.text);
            return;
        }
        case NodeType::ARRAY_ACCESS: {
            const auto& n = static_cast<const ArrayAccessNode&>(*node);
            Form(out, "index").text(n.name).node(n.index);
            return;
        }
        case NodeType::PARALLEL:
            Form(out, "parallel").node(static_cast<const ParallelNode&>(*node).expression);
            return;
    }
}

}  // namespace

std::string toSExpr(const NodePtr& node) {
    std::string out;
    appendNode(out, node.get());
    return out;
}

std::string toSExpr(const NodeList& nodes) {
    std::string out;
    appendList(out, nodes);
    return out;
}

// Each function is followed by a line feed, the last one included; an empty vector gives an empty
// string.
std::string toSExpr(const std::vector<std::shared_ptr<FunctionNode>>& functions) {
    std::string out;
    for (const auto& function : functions) {
        appendNode(out, function.get());
        out += '\n';
    }
    return out;
}

}  // namespace AST
