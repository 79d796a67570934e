// Statements whose value is never an output candidate.
#pragma once

#include "syntax/ast.h"

// The call part of the rule, worked out on a call node's first use.
bool isOutputSuppressedCall(const AST::CallNode& call);

// True for a null node, assignments, void statements, "--", and calls of the
// internal assignment operators or of built-ins that act without answering.
// Only the statement's own node counts, never what is nested inside it.
// Asked for every statement run, so in line.
inline bool isOutputSuppressedNode(const AST::Node* node) {
    if (!node) return true;
    switch (node->kind) {
        case NodeType::ASSIGNMENT:
        case NodeType::VOID:
        case NodeType::COMBINE:
            return true;
        case NodeType::CALL: {
            // The answer depends on the name alone, so each node keeps it.
            const auto& call = static_cast<const AST::CallNode&>(*node);
            return call.outputSuppressed < 0 ? isOutputSuppressedCall(call)
                                             : call.outputSuppressed != 0;
        }
        default:
            return false;
    }
}
