// The interpreter: function table, variables and frames, delimiters, the
// built-in table, error state and the limits of a run. One instance per
// load, used by one thread. Fields are public because the built-ins read and
// write them directly.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "syntax/ast.h"
#include "syntax/value.h"
#include "vm/builtin_registrar.h"
#include "vm/local_frame.h"
#include "vm/tracked_maps.h"

class VMCallback;

// A built-in: the evaluated arguments in, one value out.
using BuiltinFunction = std::function<Value(const std::vector<Value>&)>;

class VM {
public:
    // One declaration of a user function. Held by value; it co-owns its tree,
    // so a call in progress keeps its declarations alive whatever happens to
    // the table meanwhile.
    struct FunctionDecl {
        std::shared_ptr<AST::FunctionNode> node;
        int32_t sourceId = 0;
        int32_t order = 0;
        bool enabled = true;
        bool nonoverload = false;
        bool when = false;
    };

    // The place a by-reference argument stands for.
    struct RefTarget {
        std::string name;
        std::vector<int32_t> indices;  // outermost first; empty for the whole variable
        bool isLocal = false;
        size_t frameIndex = 0;
    };

    struct ReferenceArgument {
        size_t argumentIndex = 0;
        RefTarget target;
    };

    // The target of an assignment to an element.
    struct ElementLvalue {
        std::string name;
        std::vector<Value> indices;  // evaluated, outermost first
    };

    // Control flow of the language. Deliberately not std::exception, so that
    // handlers of standard exceptions never swallow them.
    struct ReturnException {
        Value value;
        ReturnException() = default;
        explicit ReturnException(Value v) : value(std::move(v)) {}
    };
    struct BreakException {};
    struct ContinueException {};

    using Frame = SerialMap<Value>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int32_t kMaxCallDepth = 1000;
    static constexpr int32_t kDefaultFunctionDepthLimit = 32;
    static constexpr int64_t kExecutionTimeLimitMs = 120000;
    // Nodes evaluated between two readings of the clock for the time limit.
    static constexpr int32_t kNodesPerClockCheck = 4096;

    VMCallback* callback = nullptr;
    GenerationMap<std::string, std::vector<FunctionDecl>> functions;
    int32_t nextSourceId = 1;
    int32_t currentSourceId = 0;
    std::map<int32_t, std::string> sourcePaths;
    int32_t nextDeclOrder = 0;
    Frame globals;
    FrameStack localFrames;
    std::string defaultDelimiter = ",";
    std::map<std::string, std::string> delimiters;
    int32_t fileCharset = 1;
    std::map<std::string, std::unique_ptr<std::fstream>> openFiles;
    std::vector<Value> references;
    std::string saveFilePath;
    std::string ghostRootPath;
    std::map<std::string, Value> settings;
    std::vector<std::string> tempVars;
    int32_t lastError = 0;
    std::string lastErrorText;
    std::vector<std::string> errorLog;
    std::vector<Value> valueex;
    std::string saoriCharset;
    std::map<std::string, std::string> globalDefines;
    int32_t lastSelectIndex = -1;
    int32_t lastOutputCount = 0;
    std::vector<std::string> embedHistory;
    GenerationMap<std::string, BuiltinFunction> builtins;
    std::vector<Value> regexStrings;
    std::vector<Value> regexPositions;
    std::vector<Value> regexLengths;
    int32_t regexOption = 0;
    int32_t callDepth = 0;
    int32_t functionDepth = 0;
    int32_t functionDepthLimit = kDefaultFunctionDepthLimit;
    std::chrono::steady_clock::time_point executionStart{};

    // Runs `registrar` (nullptr: none) as the last step, so the table is
    // complete before anything else sees the VM.
    explicit VM(BuiltinRegistrar registrar);
    ~VM();
    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    // Fills `builtins` through `registrar`; the last step of construction.
    void registerBuiltins(BuiltinRegistrar registrar);

    // Sources and the function table.
    int32_t beginSource(const std::string& path);
    void registerFunction(const std::string& name, std::shared_ptr<AST::FunctionNode> node);
    void unloadSource(int32_t id);
    int32_t findSource(const std::string& path) const;
    bool hasFunction(const std::string& name) const;
    bool undefFunction(const std::string& name);
    bool funcDeclRead(const std::string& name, std::string& options) const;
    bool funcDeclWrite(const std::string& name, const std::string& options);
    bool funcDeclErase(const std::string& name);

    // What the introspection built-ins read of the function table.
    struct FunctionInfo {
        std::string options;  // of the first declaration
        int32_t enabledCount = 0;
        int32_t sourceId = 0;  // of the first declaration
    };
    // Nothing when the name has no declaration, enabled or not.
    std::optional<FunctionInfo> functionInfo(const std::string& name) const;
    // Names with at least one enabled declaration, in byte order.
    std::vector<std::string> enabledFunctionNames() const;
    bool hasBuiltin(const std::string& name) const;
    // Every built-in name, in byte order.
    std::vector<std::string> builtinNames() const;

    // Variables: a name beginning with "_" belongs to the innermost frame
    // while one exists; every other name is global.
    void setVariable(const std::string& name, Value value);
    Value getVariable(const std::string& name) const;
    // The stored variable, or null when there is none. Lets hot paths work
    // in place instead of copying whole arrays and strings.
    Value* findVariable(const std::string& name);
    const Value* findVariable(const std::string& name) const;
    void setReferences(const std::vector<std::string>& refs);
    std::string variableDelimiter(const std::string& name) const;
    // What splits the elements of `stored`, the variable's value: the
    // variable's delimiter for a text, "," for anything else.
    std::string elementDelimiter(const std::string& name, const Value& stored) const {
        return stored.getType() == ValueType::STRING ? variableDelimiter(name) : std::string(",");
    }
    void setVariableDelimiter(const std::string& name, const std::string& delimiter);
    // Globals only, whatever frames exist.
    bool hasGlobal(const std::string& name) const;
    // Forgets the global's delimiter, then the global; true when a global was removed.
    bool eraseGlobal(const std::string& name);
    // Global names in byte order.
    std::vector<std::string> globalNames() const;

    // The error log: lines appended with the failures that write it.
    void appendErrorLog(std::string line);
    // The lines joined by line feeds.
    std::string errorLogText() const;
    // Empties the log and resets the last-error number and text.
    void clearErrorState();

    // Global defines: name to replacement text, applied in byte order of names.
    bool hasGlobalDefine(const std::string& name) const;
    bool eraseGlobalDefine(const std::string& name);
    std::vector<std::pair<std::string, std::string>> globalDefineList() const;

    // Settings handed over by the dictionary manager.
    void setCallback(VMCallback* cb) { callback = cb; }
    void setSaveFilePath(const std::string& path) { saveFilePath = path; }
    void setGhostRootPath(const std::string& path) { ghostRootPath = path; }
    void registerGlobalDefine(const std::string& name, const std::string& text) {
        globalDefines[name] = text;
    }
    void setMaxFunctionDepth(int32_t n);
    int32_t maxFunctionDepth() const { return functionDepthLimit; }
    // Replaces the monotonic clock of the time limit and of the calls'
    // durations, so that the limit can be exercised without waiting.
    void setClock(Clock c) { clock_ = std::move(c); }

    // Asked before each further pass of a loop, by the statements and by
    // the built-ins that loop over their input: false once the run in
    // progress has passed its time limit (the timeout is then logged).
    bool loopMayContinue();
    // The same question from a built-in that asks only after much work of
    // its own (a thousand regex steps, hundreds of comparisons): the clock is
    // read at every such question, not after a further count of nodes.
    bool mayContinueAfterWork();

    // Calls and output selection.
    Value execute(const std::string& name, const std::vector<Value>& args);
    Value callBuiltin(const std::string& name, const std::vector<Value>& args);
    Value executeFunctionDecl(const FunctionDecl& decl);
    Value executeBlock(const AST::NodeList& statements);

    // Evaluation.
    Value executeNode(const AST::NodePtr& node);
    Value evaluateBinaryOp(const std::string& op, const Value& left, const Value& right);
    Value evaluateUnaryOp(const std::string& op, const Value& operand);
    std::string interpolateString(const std::string& text);

    // Element targets and references.
    std::optional<ElementLvalue> resolveElementLvalue(const AST::NodePtr& node);
    Value readElementLvalue(const ElementLvalue& target);
    void writeElementLvalue(const ElementLvalue& target, Value value);
    std::optional<RefTarget> tryResolveReference(const AST::NodePtr& node);
    Value readReference(const RefTarget& target) const;
    void writeReference(const RefTarget& target, const Value& value);

private:
    // return, break and continue inside the interpreter: the statement that
    // ends sets the flow, and every statement list, loop and call on the way
    // up looks at it instead of unwinding with an exception. The public
    // entry points turn a flow still pending when they return into the
    // exceptions above.
    enum class Flow : uint8_t { Normal, Return, Break, Continue };
    Flow flow_ = Flow::Normal;
    Value flowValue_;  // the value a pending return carries

    Value runBlock(const AST::NodeList& statements);
    Value runFunctionDecl(const FunctionDecl& decl);
    void raisePendingFlow();
    // True (and the flow cleared) when a break or continue is pending.
    bool takeLoopExit();

    // A replacement clock, or empty for the steady clock. Read at the start
    // of each run, every kNodesPerClockCheck nodes for the time limit and,
    // unless standard error is the null device, at both ends of every user
    // call for its "took" figure; the usual case does without the indirect
    // call.
    Clock clock_;
    std::chrono::steady_clock::time_point clock() const {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    bool timedOut_ = false;       // the current run has passed its time
    int32_t clockCountdown_ = 1;  // nodes until the clock is read again

    // An operand that is either stored somewhere (borrowed) or computed.
    struct Operand {
        const Value* stored = nullptr;
        Value own;
        const Value& get() const { return stored ? *stored : own; }
    };

    Value applyBinaryOp(AST::BinaryOperator op, const Value& left, const Value& right);
    Value applyUnaryOp(AST::UnaryOperator op, const Value& operand);

    Value& variableSlot(const std::string& name);
    // As findVariable and variableSlot, remembering the place in `cache`.
    Value* findVariable(const std::string& name, AST::VariableSlotCache& cache) {
        if (isLocalName(name)) return localFrames.back().find(name, cache);
        return cache.tableSerial == globals.serial() ? cache.slot : searchGlobal(name, cache);
    }
    Value& variableSlot(const std::string& name, AST::VariableSlotCache& cache) {
        if (isLocalName(name)) return localFrames.back().slot(name, cache);
        return cache.tableSerial == globals.serial() ? *cache.slot : placeGlobal(name, cache);
    }
    // The variable's value when it holds one (is set and not void), else null.
    const Value* heldValue(const std::string& name, AST::VariableSlotCache& cache) {
        const Value* stored = findVariable(name, cache);
        return stored && !stored->isVoid() ? stored : nullptr;
    }
    // The value a constant literal keeps, else null.
    static const Value* constantValue(const AST::Node* node) {
        return node && node->kind == NodeType::LITERAL &&
                       static_cast<const AST::LiteralNode*>(node)->isConstant
                   ? &static_cast<const AST::LiteralNode*>(node)->value()
                   : nullptr;
    }
    Value* searchGlobal(const std::string& name, AST::VariableSlotCache& cache);
    Value& placeGlobal(const std::string& name, AST::VariableSlotCache& cache);
    bool isLocalName(const std::string& name) const {
        return !name.empty() && name[0] == '_' && !localFrames.empty();
    }

    // `keep` false: the caller drops the value, so assignments need not copy it.
    Value evaluate(const AST::Node* node, bool keep = true);
    Operand evaluateOperand(const AST::Node* node, bool laterSideEffectFree);
    // A variable's stored value when it has one, a constant literal's value,
    // or null for anything that must be evaluated. Asked for most operands.
    const Value* storedOperand(const AST::Node* node) {
        if (node && node->kind == NodeType::VARIABLE) {
            const auto* variable = static_cast<const AST::VariableNode*>(node);
            return heldValue(variable->name, variable->slotCache);
        }
        return constantValue(node);
    }
    bool isSideEffectFree(const AST::Node* node, int depth = 0);
    bool timeLimitExceeded() const;
    void startRunClock(std::chrono::steady_clock::time_point now);
    // Reading the clock costs more than evaluating most nodes, so it is read
    // only every kNodesPerClockCheck nodes (and at the node after a
    // built-in). Once the time is over it stays over for the rest of the run.
    bool timeIsUp() {
        if (timedOut_) return true;
        if (--clockCountdown_ > 0) return false;
        return readClockForLimit();
    }
    bool readClockForLimit();
    // The time limit is over for the run in progress: results built before
    // it are then dropped rather than merged or joined, so that a run ends
    // soon after the limit however much it had built.
    bool runOutOfTime() { return callDepth > 0 && timeIsUp(); }
    // timeIsUp, logging the timeout when it is.
    bool checkTimeLimit() { return timeIsUp() && logTimeout(); }
    // The check every node evaluated inside a call makes before it runs.
    bool nodePastTime() { return callDepth > 0 && checkTimeLimit(); }
    bool logTimeout();
    bool runLoopBody(const AST::NodeList& body, Value& last);

    Value evaluateReturn(const AST::ReturnNode& node);
    Value evaluateIf(const AST::IfNode& node);
    Value evaluateVoid(const AST::VoidNode& node);
    Value evaluateBinaryNode(const AST::BinaryOpNode& node);
    Value evaluateUnaryNode(const AST::UnaryOpNode& node);
    Value evaluateTernary(const AST::TernaryNode& node, bool keep);
    Value evaluateAssignment(const AST::AssignmentNode& node, bool keep);
    bool tryAppendInPlace(const AST::AssignmentNode& node);
    void addRightOperands(const AST::BinaryOpNode& sum, Value& total, std::string& tail);
    // The rest of an append in place (see tryAppendInPlace): `sum` holds the
    // first addend of `chain` as read; the right operands run and are added;
    // when place(), found after they ran, still holds the very text read,
    // the texts added are appended there, and otherwise write(sum) stores
    // the sum.
    template <class Place, class Write>
    void appendSum(const AST::Node* chain, Value sum, Place place, Write write);
    Value evaluateVariable(const AST::VariableNode& node);
    Value evaluateLiteral(const AST::LiteralNode& node);
    Value evaluateArrayAccess(const AST::ArrayAccessNode& node);
    Value elementOf(const AST::ArrayAccessNode& node, const Value& index);
    Value evaluateParallel(const AST::ParallelNode& node);
    Value evaluateWhile(const AST::WhileNode& node);
    Value evaluateFor(const AST::ForNode& node);
    Value evaluateForeach(const AST::ForeachNode& node);
    Value evaluateSwitch(const AST::SwitchNode& node, bool keep);
    Value evaluateCase(const AST::CaseNode& node);

    Value evaluateCall(const AST::CallNode& node, bool keep);
    Value evaluateGeneralCall(const AST::CallNode& node);
    Value evaluateArrayConcatAssign(const AST::CallNode& node, bool keep);
    Value evaluateIndex(const AST::CallNode& node);
    Value evaluateRange(const AST::CallNode& node);
    Value evaluateIncrement(const AST::CallNode& node, bool post, int64_t delta, bool keep);
    Value evaluateRangeAssign(const AST::CallNode& node, bool concat, bool keep);
    Value evaluateAssignOp(const AST::CallNode& node, const std::string& op, bool keep);
    Value assignOneElement(const AST::ArrayAccessNode& access, const AST::Node* valueNode,
                           bool keep);
    bool tryAppendElementInPlace(const AST::ArrayAccessNode& access, const Value& index,
                                 const AST::Node* valueNode);
    bool tryAppendNestedInPlace(const ElementLvalue& target, const AST::Node* valueNode);
    void writeOneElement(const AST::ArrayAccessNode& access, const Value& index, Value value);
    Value evaluateSwap(const AST::CallNode& node);

    const Value* peekElement(const ElementLvalue& target, Value& scratch);
    Value* directElementSlot(const ElementLvalue& target);
    bool resolveReferencePath(const AST::Node* node, RefTarget& target);

    std::optional<Value> evaluateEmbedded(const std::string& expression);
    struct ParsedEmbedding;
    std::shared_ptr<const ParsedEmbedding> parsedEmbedding(const std::string& expression);
    // Embedded expressions already parsed, by their text.
    static constexpr size_t kMaxParsedEmbeddings = 4096;
    std::unordered_map<std::string, std::shared_ptr<const ParsedEmbedding>> parsedEmbeddings_;

    // execute(); when `owned` is given it is `args` itself, which the call may
    // consume: a user function then moves the values into _argv.
    // `site`, when given, is the call node, which remembers the resolution.
    // `referenceArgs`, when given, are the arguments passed by reference,
    // which a user function's _argv writes back to when it returns.
    Value callFunction(const std::string& name, const std::vector<Value>& args,
                       std::vector<Value>* owned, const AST::CallNode* site,
                       const std::vector<ReferenceArgument>* referenceArgs);
    // The steps of callFunction, in their order. True when the nesting
    // limit refuses the call (logged).
    bool callDepthRefused(const std::string& name);
    // The name's resolution through the call site's memory; logs the
    // looking-up line of the outer calls.
    const AST::CallTarget& resolveCallAt(const std::string& name, const AST::CallNode* site);
    Value runBuiltinCall(const BuiltinFunction& builtin, const std::vector<Value>& args);
    // False, logged, when the name has no declaration or none enabled.
    bool userFunctionRunnable(const std::string& name, const AST::CallTarget& target);
    // The found line and the start of the run's clock; the call's start
    // time when its lines are written.
    std::chrono::steady_clock::time_point openUserCall(const AST::CallTarget& target);
    struct ArgumentSpan;
    // _argv and _argc in the new frame; `spans` (when given) receives where
    // each argument landed.
    void setArguments(const std::vector<Value>& args, std::vector<Value>* owned,
                      std::vector<ArgumentSpan>* spans);
    // Appends the arguments to _argv's storage (an array spreads).
    void fillArguments(Value::Array& argv, const std::vector<Value>& args,
                       std::vector<Value>* owned, std::vector<ArgumentSpan>* spans);
    Value runDeclarations(const std::vector<FunctionDecl>& selected);
    void writeBackReferences(const std::vector<ReferenceArgument>& referenceArgs,
                             const std::vector<ArgumentSpan>& spans);
    // The closing line (or, with lines dropped, the draw it would make).
    void closeUserCall(const std::string& completePrefix,
                       std::chrono::steady_clock::time_point started, const Value& result);
    std::shared_ptr<const AST::CallTarget> resolveCall(const std::string& name) const;
    // The resolution of a name at the current table generation, kept until
    // the generation changes.
    const AST::CallTarget& resolvedCall(const std::string& name);
    std::unordered_map<std::string, std::shared_ptr<const AST::CallTarget>> resolvedCalls_;
    // Argument lists by nesting of the calls being evaluated: the first
    // argumentListsInUse_ belong to calls in progress, innermost last; the
    // rest are kept empty for the next calls, so that evaluating a call
    // allocates none. Each list has an address of its own, which stays put
    // while deeper calls add lists.
    std::vector<std::unique_ptr<std::vector<Value>>> argumentLists_;
    size_t argumentListsInUse_ = 0;
    uint64_t resolvedGeneration_ = 0;
    void handleFunctionDepthLimit(const std::string& name, const FunctionDecl& first);
};
