// The syntax tree: the parser's only product and the interpreter's only
// input. Nodes have no behaviour; the interpreter dispatches on `kind`.
// Besides the texts the parser read, nodes carry what those texts mean,
// worked out once when the node is made (an operator's code, a call's kind,
// a number literal's value), and a few caches the interpreter fills on first
// use (a call's resolved target, a variable's storage place); the page at the
// top of vm/tracked_maps.h says what invalidates each.
//
// A dictionary's trees are most of what a loaded engine holds, so nodes are
// kept small: no virtual table (shared pointers made by make_shared destroy
// the concrete node), small fields first so that they share the word of
// `kind`, and operator texts that point at one shared spelling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/node_pool.h"
#include "syntax/value.h"

enum class NodeType : int32_t {
    FUNCTION = 0,
    BLOCK = 1,
    RETURN = 2,
    ASSIGNMENT = 3,
    IF = 4,
    WHILE = 5,
    FOR = 6,
    FOREACH = 7,
    SWITCH = 8,
    CASE = 9,
    WHEN_CLAUSE = 10,
    BREAK = 11,
    CONTINUE = 12,
    COMBINE = 13,
    VOID = 14,
    BINARY_OP = 15,
    UNARY_OP = 16,
    TERNARY = 17,
    CALL = 18,
    VARIABLE = 19,
    LITERAL = 20,
    ARRAY_ACCESS = 21,
    PARALLEL = 22,
};

namespace AST {

// What a binary or unary operator text means.
enum class BinaryOperator : uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    LogicalAnd,
    LogicalOr,
    BitwiseAnd,
    In,
    Unknown,
};
BinaryOperator binaryOperatorOf(std::string_view op);
// The one stored spelling of an operator text: a view that lives as long as
// the program, so nodes need not own their operator's characters.
std::string_view operatorSpelling(std::string_view op);

enum class UnaryOperator : uint8_t { Not, Negate, Reference, Unknown };
UnaryOperator unaryOperatorOf(std::string_view op);

// The characters of an operator known by its code (stored spellings, as
// operatorSpelling gives); "" for Unknown.
std::string_view spellingOf(BinaryOperator op);
std::string_view spellingOf(UnaryOperator op);

// Call names the interpreter serves itself before looking for a function;
// General is every other name.
enum class CallKind : uint8_t {
    General,
    ArrayLiteral,
    ArrayConcatAssign,
    Range,
    Index,
    PostIncrement,
    PostDecrement,
    PreIncrement,
    PreDecrement,
    RangeAssign,
    RangeConcatAssign,
    Assign,
    PlusAssign,
    MinusAssign,
    StarAssign,
    SlashAssign,
    PercentAssign,
    ConcatAssign,
    SetDelim,
    GetDelim,
    ArraySize,
    Swap,
};
CallKind callKindOf(std::string_view name);

// Defined by the interpreter: what a call site resolved to.
struct CallTarget;

// Where a variable name was last found: `slot` is valid while the table
// (the globals or a local frame) with serial number `tableSerial` is
// unchanged but for additions. A local met in another frame (the next call)
// is found again through `localHint`, its position in the frame where it was
// last seen (checked before use, so any number is safe).
struct VariableSlotCache {
    uint64_t tableSerial = 0;
    Value* slot = nullptr;
    uint32_t localHint = 0;
};

// Nodes are owned through shared pointers made with make_shared, which
// destroy the concrete class; the protected destructor keeps anything else
// from deleting a node through its base.
struct Node {
    NodeType kind;

protected:
    explicit Node(NodeType k) : kind(k) {}
    ~Node() = default;
    Node(const Node&) = default;
    Node& operator=(const Node&) = default;
};

using NodePtr = std::shared_ptr<Node>;
// Lists of children live in the node pool too: a tree is nodes and lists.
using NodeList = std::vector<NodePtr, NodeAllocator<NodePtr>>;

struct FunctionNode : Node {
    std::string name;
    NodeList body;
    std::string options;  // option words, lower-cased, joined by one blank
    FunctionNode(std::string n, NodeList b)
        : Node(NodeType::FUNCTION), name(std::move(n)), body(std::move(b)) {}
};

struct BlockNode : Node {
    NodeList statements;
    explicit BlockNode(NodeList s) : Node(NodeType::BLOCK), statements(std::move(s)) {}
};

struct ReturnNode : Node {
    NodePtr value;  // empty for a bare return
    explicit ReturnNode(NodePtr v) : Node(NodeType::RETURN), value(std::move(v)) {}
};

struct AssignmentNode : Node {
    std::string name;
    NodePtr value;
    mutable VariableSlotCache slotCache;
    // The framework's own variables (names beginning "SHIORI3FW") have each
    // assignment written to the diagnostic log.
    bool logged;
    AssignmentNode(std::string n, NodePtr v)
        : Node(NodeType::ASSIGNMENT),
          name(std::move(n)),
          value(std::move(v)),
          logged(name.rfind("SHIORI3FW", 0) == 0) {}
};

struct IfNode : Node {
    NodePtr condition;
    NodeList thenBranch;
    NodeList elseBranch;  // an elseif is one nested IfNode as the only element
    IfNode(NodePtr c, NodeList t, NodeList e = {})
        : Node(NodeType::IF),
          condition(std::move(c)),
          thenBranch(std::move(t)),
          elseBranch(std::move(e)) {}
};

struct WhileNode : Node {
    NodePtr condition;
    NodeList body;
    WhileNode(NodePtr c, NodeList b)
        : Node(NodeType::WHILE), condition(std::move(c)), body(std::move(b)) {}
};

struct ForNode : Node {
    NodePtr init;
    NodePtr condition;
    NodePtr step;
    NodeList body;
    ForNode(NodePtr i, NodePtr c, NodePtr s, NodeList b)
        : Node(NodeType::FOR),
          init(std::move(i)),
          condition(std::move(c)),
          step(std::move(s)),
          body(std::move(b)) {}
};

struct ForeachNode : Node {
    NodePtr collection;
    std::string valueVar;
    std::string keyVar;  // "" when the loop names one variable
    NodeList body;
    ForeachNode(NodePtr c, std::string v, NodeList b, std::string k)
        : Node(NodeType::FOREACH),
          collection(std::move(c)),
          valueVar(std::move(v)),
          keyVar(std::move(k)),
          body(std::move(b)) {}
};

struct SwitchNode : Node {
    NodePtr selector;
    NodeList alternatives;  // expressions, or a BlockNode for braced statements
    SwitchNode(NodePtr s, NodeList a)
        : Node(NodeType::SWITCH), selector(std::move(s)), alternatives(std::move(a)) {}
};

struct WhenClauseNode : Node {
    NodeList values;  // at least one
    NodeList body;
    WhenClauseNode(NodeList v, NodeList b)
        : Node(NodeType::WHEN_CLAUSE), values(std::move(v)), body(std::move(b)) {}
};

struct CaseNode : Node {
    NodePtr subject;
    std::vector<std::shared_ptr<WhenClauseNode>> whenClauses;
    NodeList others;
    CaseNode(NodePtr s, std::vector<std::shared_ptr<WhenClauseNode>> w, NodeList o)
        : Node(NodeType::CASE),
          subject(std::move(s)),
          whenClauses(std::move(w)),
          others(std::move(o)) {}
};

struct BreakNode : Node {
    BreakNode() : Node(NodeType::BREAK) {}
};

struct ContinueNode : Node {
    ContinueNode() : Node(NodeType::CONTINUE) {}
};

// The "--" statement that closes an output section.
struct CombineNode : Node {
    CombineNode() : Node(NodeType::COMBINE) {}
};

struct VoidNode : Node {
    NodePtr expression;
    explicit VoidNode(NodePtr e) : Node(NodeType::VOID), expression(std::move(e)) {}
};

struct BinaryOpNode : Node {
    BinaryOperator opcode;
    std::string_view op;  // the operator's characters (operatorSpelling)
    NodePtr left;
    NodePtr right;
    BinaryOpNode(std::string_view o, NodePtr l, NodePtr r)
        : Node(NodeType::BINARY_OP),
          opcode(binaryOperatorOf(o)),
          op(operatorSpelling(o)),
          left(std::move(l)),
          right(std::move(r)) {}
    // The parser knows the operator by its code: no text to look up.
    BinaryOpNode(BinaryOperator code, NodePtr l, NodePtr r)
        : Node(NodeType::BINARY_OP),
          opcode(code),
          op(spellingOf(code)),
          left(std::move(l)),
          right(std::move(r)) {}
};

struct UnaryOpNode : Node {
    UnaryOperator opcode;
    std::string_view op;  // "!", "-" or "&" (operatorSpelling)
    NodePtr operand;
    UnaryOpNode(std::string_view o, NodePtr e)
        : Node(NodeType::UNARY_OP),
          opcode(unaryOperatorOf(o)),
          op(operatorSpelling(o)),
          operand(std::move(e)) {}
    UnaryOpNode(UnaryOperator code, NodePtr e)
        : Node(NodeType::UNARY_OP), opcode(code), op(spellingOf(code)), operand(std::move(e)) {}
};

struct TernaryNode : Node {
    NodePtr condition;
    NodePtr thenExpr;
    NodePtr elseExpr;
    TernaryNode(NodePtr c, NodePtr t, NodePtr e)
        : Node(NodeType::TERNARY),
          condition(std::move(c)),
          thenExpr(std::move(t)),
          elseExpr(std::move(e)) {}
};

struct CallNode : Node {
    CallKind callKind;
    std::string name;
    NodeList arguments;
    // What the name resolved to when last called: owned by the interpreter
    // `targetOwner`, and valid only while the tables are at `targetGeneration`
    // (the tree must not own it: a function calling itself would own itself).
    mutable const CallTarget* target = nullptr;
    mutable const void* targetOwner = nullptr;
    mutable uint64_t targetGeneration = 0;
    // Whether the call, standing as a statement, gives no output candidate;
    // decided by the interpreter on first use (-1 until then).
    mutable int8_t outputSuppressed = -1;
    CallNode(std::string n, NodeList a)
        : Node(NodeType::CALL),
          callKind(callKindOf(n)),
          name(std::move(n)),
          arguments(std::move(a)) {}
};

struct VariableNode : Node {
    std::string name;
    mutable VariableSlotCache slotCache;
    // A name taken over, or copied straight into place.
    explicit VariableNode(std::string&& n) : Node(NodeType::VARIABLE), name(std::move(n)) {}
    explicit VariableNode(const std::string& n) : Node(NodeType::VARIABLE), name(n) {}
};

struct LiteralNode : Node {
    bool isString;  // true for string and here-document literals
    // True when the value never changes: every number, and every string
    // without "%(" or "%[". Such a value is worked out once, on first use
    // (`value()`), and shared by every evaluation after.
    bool isConstant;

private:
    mutable bool hasConstant_ = false;

public:
    std::string text;
    // A text taken over, or copied straight into place.
    LiteralNode(std::string&& t, bool s);
    LiteralNode(const std::string& t, bool s);
    const Value& value() const { return hasConstant_ ? constant_ : makeConstant(); }

private:
    const Value& makeConstant() const;
    mutable Value constant_;
};

struct ArrayAccessNode : Node {
    std::string name;
    NodePtr index;
    mutable VariableSlotCache slotCache;
    ArrayAccessNode(std::string n, NodePtr i)
        : Node(NodeType::ARRAY_ACCESS), name(std::move(n)), index(std::move(i)) {}
};

struct ParallelNode : Node {
    NodePtr expression;
    explicit ParallelNode(NodePtr e) : Node(NodeType::PARALLEL), expression(std::move(e)) {}
};

}  // namespace AST
