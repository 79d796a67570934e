// Statements whose value is never an output candidate.
#pragma once

#include "syntax/ast.h"

// True for a null node, assignments, void statements, "--", and calls of the
// internal assignment operators or of built-ins that act without answering.
// Only the statement's own node counts, never what is nested inside it.
bool isOutputSuppressedNode(const AST::Node* node);
