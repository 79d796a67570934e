// How a function body becomes one value: every statement whose value is an
// output candidate joins the current section, "--" closes a section, and
// each section contributes one candidate picked at random.
#include <random>

#include "vm/output_suppression.h"
#include "syntax/rng.h"
#include "vm/vm.h"
#include "vm/vm_internal.h"

namespace {

class SectionPicker {
public:
    // Most sections hold one candidate, kept inline; the rest need no
    // allocation until a second one comes.
    void add(Value v) {
        if (count_ == 0) {
            first_ = std::move(v);
        } else {
            more_.push_back(std::move(v));
        }
        ++count_;
    }

    void close() {
        if (count_ == 0) return;
        // A draw happens for every closed section, one candidate or many.
        // Picking from a range of one takes exactly one number from the
        // engine, which is all the common case needs to do.
        size_t at = 0;
        if (count_ == 1) {
            vemu_rng::engine()();
        } else {
            std::uniform_int_distribution<uint64_t> pick(0, count_ - 1);
            at = static_cast<size_t>(pick(vemu_rng::engine()));
        }
        Value& chosen = at == 0 ? first_ : more_[at - 1];
        if (!hasResult_) {
            result_ = std::move(chosen);
            hasResult_ = true;
        } else if (result_.getType() == ValueType::STRING) {
            result_.appendText(chosen.asString());
        } else {
            std::string joined = result_.asString();
            joined += chosen.asString();
            result_ = Value(std::move(joined));
        }
        clearCandidates();
    }

    Value take() { return hasResult_ ? std::move(result_) : Value(); }

    // Forgets the candidates and what was accumulated.
    void drop() {
        clearCandidates();
        result_ = Value();
        hasResult_ = false;
    }

private:
    void clearCandidates() {
        first_ = Value();
        more_.clear();
        count_ = 0;
    }

    Value first_;
    std::vector<Value> more_;
    size_t count_ = 0;
    Value result_;
    bool hasResult_ = false;
};

}  // namespace

Value VM::executeBlock(const AST::NodeList& statements) {
    Value v = runBlock(statements);
    raisePendingFlow();
    return v;
}

// A pending return, break or continue ends the list at once: its candidates
// are dropped, and the return carries the value it was given.
Value VM::runBlock(const AST::NodeList& statements) {
    // An empty list (the branch of an if not taken) has no section to
    // close; the time is looked at as closing one would.
    if (statements.empty()) {
        runOutOfTime();
        return Value();
    }
    SectionPicker sections;
    const auto closeSection = [&] {
        if (runOutOfTime()) {
            sections.drop();
        } else {
            sections.close();
        }
    };
    for (const AST::NodePtr& statement : statements) {
        if (!statement) continue;
        if (statement->kind == NodeType::COMBINE) {
            closeSection();
            continue;
        }
        if (statement->kind == NodeType::RETURN) {
            const auto& ret = static_cast<const AST::ReturnNode&>(*statement);
            if (ret.value) {
                Value v = evaluate(ret.value.get());
                if (flow_ != Flow::Normal) return Value();
                if (!v.isVoid()) sections.add(std::move(v));
            }
            closeSection();
            flowValue_ = sections.take();
            flow_ = Flow::Return;
            return Value();
        }
        if (isOutputSuppressedNode(statement.get())) {
            evaluate(statement.get(), false);
            if (flow_ != Flow::Normal) return Value();
            continue;
        }
        Value v = evaluate(statement.get());
        if (flow_ != Flow::Normal) return Value();
        if (!v.isVoid()) sections.add(std::move(v));
    }
    closeSection();
    return sections.take();
}

Value VM::executeFunctionDecl(const FunctionDecl& decl) {
    // The caller's declaration may live in the table, which the body may
    // change: a copy keeps the tree alive.
    const FunctionDecl held = decl;
    Value v = runFunctionDecl(held);
    raisePendingFlow();
    return v;
}

// A return ends here; a break or continue is left pending for the call.
// `decl` must outlive the call (it lives in a resolution, kept while calls
// are in progress).
Value VM::runFunctionDecl(const FunctionDecl& decl) {
    if (!decl.node) return Value();
    // The tree stays alive through `decl` even if the table changes meanwhile.
    const AST::FunctionNode* node = decl.node.get();
    // The option words are read before the body runs: a body that rewrites
    // its own options (FUNCDECL_WRITE) changes later calls, not this one.
    const bool asArray = vm_internal::hasOptionWord(node->options, "array");
    const bool sequential = vm_internal::hasOptionWord(node->options, "sequential");
    const bool voidResult = vm_internal::hasOptionWord(node->options, "void");

    if (!asArray && !sequential) {
        Value result;
        try {
            result = runBlock(node->body);
        } catch (ReturnException& r) {  // raised inside a built-in (EVAL)
            result = std::move(r.value);
        }
        if (flow_ == Flow::Return) {
            result = std::move(flowValue_);
            flow_ = Flow::Normal;
        } else if (flow_ != Flow::Normal) {
            return Value();
        }
        if (voidResult) result = Value();
        lastOutputCount = 1;
        return result;
    }

    // Collecting: every candidate counts, sections mean nothing.
    Value::Array items;
    const auto returned = [&](Value value) {
        items.clear();
        items.push_back(std::move(value));
    };
    try {
        for (const AST::NodePtr& statement : node->body) {
            if (statement && statement->kind == NodeType::PARALLEL) {
                const auto& parallel = static_cast<const AST::ParallelNode&>(*statement);
                Value v = evaluate(parallel.expression.get());
                if (runOutOfTime()) break;
                if (!v.isVoid()) vm_internal::appendFlattened(items, std::move(v));
                continue;
            }
            const bool suppressed = isOutputSuppressedNode(statement.get());
            Value v = evaluate(statement.get(), !suppressed);
            if (flow_ == Flow::Return) {
                flow_ = Flow::Normal;
                returned(std::move(flowValue_));
                break;
            }
            if (flow_ != Flow::Normal) return Value();
            if (suppressed || v.isVoid()) continue;
            if (runOutOfTime()) break;
            if (asArray) {
                vm_internal::appendFlattened(items, std::move(v));
            } else {
                items.push_back(std::move(v));
            }
        }
    } catch (ReturnException& r) {  // raised inside a built-in (EVAL)
        returned(std::move(r.value));
    }
    if (runOutOfTime()) items.clear();
    lastOutputCount = static_cast<int32_t>(items.size());
    if (asArray) return Value(std::move(items));
    std::string joined;
    for (const Value& item : items)
        joined += item.asString();
    return Value(std::move(joined));
}
