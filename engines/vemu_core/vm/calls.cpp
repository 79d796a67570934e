// Calling a function by name: limits, built-ins before user functions,
// frames and arguments, several declarations, by-reference write-back.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/diagnostic_log.h"
#include "vm/scope_exit.h"
#include "vm/vm.h"
#include "vm/vm_internal.h"
#include "vm/vm_log.h"

namespace {

class RecursionDepthGuard {
public:
    explicit RecursionDepthGuard(int32_t& depth) : depth_(depth) { ++depth_; }
    ~RecursionDepthGuard() { --depth_; }
    RecursionDepthGuard(const RecursionDepthGuard&) = delete;
    RecursionDepthGuard& operator=(const RecursionDepthGuard&) = delete;

private:
    int32_t& depth_;
};

using FunctionDepthGuard = RecursionDepthGuard;

const std::string& optionsOf(const VM::FunctionDecl& decl) {
    static const std::string none;
    return decl.node ? decl.node->options : none;
}

// The first 100 bytes of the result's text, quoted; "..." marks a cut. A
// string is cut where it lies instead of being copied first.
void appendQuotedResult(DiagnosticLine& line, const Value& result) {
    // An integer's digits are far shorter than the cut, and need no text made.
    if (result.isInt()) {
        line << '"' << result.integer() << '"';
        return;
    }
    constexpr size_t kShown = 100;
    std::string converted;
    std::string_view text;
    if (result.getType() == ValueType::STRING) {
        text = result.text();
    } else {
        converted = result.asString();
        text = converted;
    }
    line << '"' << text.substr(0, kShown);
    if (text.size() > kShown) line << "...";
    line << '"';
}

// Several declarations of one name run in turn; their non-void results are
// joined as text, or merged into one array under "array".
Value joinDeclarationResults(std::vector<Value>& results, bool asArray) {
    if (asArray) {
        Value::Array merged;
        for (Value& r : results)
            vm_internal::appendFlattened(merged, std::move(r));
        return Value(std::move(merged));
    }
    std::string joined;
    for (const Value& r : results)
        joined += r.asString();
    return Value(std::move(joined));
}

}  // namespace

// Where one written argument landed in _argv.
struct VM::ArgumentSpan {
    size_t start = 0;
    size_t count = 0;
    bool spread = false;
};

Value VM::callBuiltin(const std::string& name, const std::vector<Value>& args) {
    const auto it = builtins.find(name);
    if (it == builtins.end()) return Value();
    return it->second(args);
}

// What a name resolved to in one VM while the tables stood at one generation.
struct AST::CallTarget {
    const BuiltinFunction* builtin = nullptr;  // the entry in VM::builtins
    bool found = false;                         // the name has declarations
    // Copies of the enabled declarations, co-owning their trees: a call keeps
    // them whatever happens to the table while it runs.
    std::shared_ptr<const std::vector<VM::FunctionDecl>> enabled;
    // The fixed lines and parts of lines that calls of this name write,
    // made once with the resolution. Whole lines end in their line break.
    std::string lookingLines[2];  // "... [depth=D] Looking for function: NAME", D = 1, 2
    std::string foundLine;        // "... Found user function: NAME (N decl(s)), executing..."
    std::string completePrefix;   // "... Function execution complete: NAME (took "
    // User-function calls of this resolution now running. When the tables
    // change while some run, the resolution holds itself in
    // heldByRunningCalls, and the last of them lets it go as it ends.
    mutable uint32_t runningCalls = 0;
    mutable std::shared_ptr<const CallTarget> heldByRunningCalls;
};

std::shared_ptr<const AST::CallTarget> VM::resolveCall(const std::string& name) const {
    auto target = std::make_shared<AST::CallTarget>();
    for (int32_t depth = 1; depth <= 2; ++depth) {
        target->lookingLines[depth - 1] = "[VM::execute] [depth=" + std::to_string(depth) +
                                          "] Looking for function: " + name + "\n";
    }
    const auto builtin = builtins.find(name);
    if (builtin != builtins.end()) {
        target->builtin = &builtin->second;
        return target;
    }
    const auto found = functions.find(name);
    if (found == functions.end() || found->second.empty()) return target;
    target->found = true;
    auto enabled = std::make_shared<std::vector<FunctionDecl>>();
    for (const FunctionDecl& d : found->second) {
        if (d.enabled) enabled->push_back(d);
    }
    if (!enabled->empty()) {
        target->foundLine = "[VM::execute] Found user function: " + name + " (" +
                            std::to_string(enabled->size()) + " decl(s)), executing...\n";
        target->completePrefix = "[VM::execute] Function execution complete: " + name + " (took ";
        target->enabled = std::move(enabled);
    }
    return target;
}

const AST::CallTarget& VM::resolvedCall(const std::string& name) {
    if (resolvedGeneration_ != tableGeneration()) {
        // Calls in progress may still run declarations of the old
        // resolutions; those wait until their last call ends. The others
        // (and the declarations only they held) go now.
        for (auto& [resolvedName, target] : resolvedCalls_) {
            if (target->runningCalls == 0) continue;
            const AST::CallTarget& running = *target;
            running.heldByRunningCalls = std::move(target);
        }
        resolvedCalls_.clear();
        resolvedGeneration_ = tableGeneration();
    }
    std::shared_ptr<const AST::CallTarget>& slot = resolvedCalls_[name];
    if (!slot) slot = resolveCall(name);
    return *slot;
}

Value VM::execute(const std::string& name, const std::vector<Value>& args) {
    return callFunction(name, args, nullptr, nullptr, nullptr);
}

Value VM::callFunction(const std::string& name, const std::vector<Value>& args,
                       std::vector<Value>* owned, const AST::CallNode* site,
                       const std::vector<ReferenceArgument>* referenceArgs) {
    if (name.empty()) {
        vmLog("[VM::execute] WARNING: Empty function name, returning void");
        return Value();
    }
    RecursionDepthGuard depthGuard(callDepth);
    // The time limit of a run counts from its outermost call, whatever that
    // call is: a built-in called directly by the host is measured too.
    if (callDepth == 1) startRunClock(clock());

    if (callDepthRefused(name)) return Value();

    const AST::CallTarget* target = &resolveCallAt(name, site);
    if (target->builtin) return runBuiltinCall(*target->builtin, args);
    if (!userFunctionRunnable(name, *target)) return Value();
    // The table may change while the call runs (DICUNLOAD, FUNCDECL_ERASE,
    // ...) and the call site be resolved anew; the target then holds itself
    // until its last running call ends, so these declarations (and the
    // closing line's prefix) live as long as this call.
    ++target->runningCalls;
    ScopeExit endRunning([target] {
        if (--target->runningCalls == 0 && target->heldByRunningCalls) {
            const auto last = std::move(target->heldByRunningCalls);  // frees the target
        }
    });
    const std::vector<FunctionDecl>& selected = *target->enabled;

    FunctionDepthGuard functionDepthGuard(functionDepth);
    if (functionDepthLimit >= 1 && functionDepth > functionDepthLimit) {
        handleFunctionDepthLimit(name, selected.front());
        return Value();
    }

    const std::string& completePrefix = target->completePrefix;
    const auto started = openUserCall(*target);
    localFrames.emplace_back();
    ScopeExit popFrameOnThrow([this] { localFrames.pop_back(); });
    std::vector<ArgumentSpan> spans;
    setArguments(args, owned, referenceArgs ? &spans : nullptr);

    Value result = runDeclarations(selected);
    if (referenceArgs) writeBackReferences(*referenceArgs, spans);

    popFrameOnThrow.dismiss();
    localFrames.pop_back();
    closeUserCall(completePrefix, started, result);
    return result;
}

inline bool VM::callDepthRefused(const std::string& name) {
    if (callDepth > kMaxCallDepth) {
        DiagnosticLine() << "[VM::execute] ERROR: Maximum recursion depth (" << kMaxCallDepth
                         << ") exceeded while calling: " << name;
        return true;
    }
    if (callDepth > 100 && callDepth % 100 == 0) {
        DiagnosticLine() << "[VM::execute] WARNING: Recursion depth is " << callDepth
                         << " while calling: " << name;
    }
    return false;
}

inline const AST::CallTarget& VM::resolveCallAt(const std::string& name,
                                                const AST::CallNode* site) {
    // A call site keeps what its name resolved to until a function or
    // built-in table changes anywhere. Until a user function's call is
    // counted, running anything may drop the target. Resolving writes
    // nothing, so the lines keep their order.
    const AST::CallTarget* target = nullptr;
    if (site && site->targetOwner == this && site->targetGeneration == tableGeneration()) {
        target = site->target;
    } else {
        target = &resolvedCall(name);
        if (site) {
            site->target = target;
            site->targetOwner = this;
            site->targetGeneration = tableGeneration();
        }
    }
    // With standard error on the null device the call's lines, and the
    // clock readings only they need, are left out.
    if (!diagnosticsDiscarded() && callDepth <= 2)
        writeDiagnosticText(target->lookingLines[callDepth - 1]);
    return *target;
}

inline Value VM::runBuiltinCall(const BuiltinFunction& builtin, const std::vector<Value>& args) {
    // A built-in may take any time (or move a test's clock): the node
    // after it reads the clock.
    ScopeExit readClockNext([this] { clockCountdown_ = 1; });
    if (callDepth > 1) return builtin(args);
    // Nothing encloses the outermost call: a break, continue or return
    // that a built-in lets through (EVAL) ends here with void.
    try {
        return builtin(args);
    } catch (const BreakException&) {
    } catch (const ContinueException&) {
    } catch (const ReturnException&) {
    }
    return Value();
}

inline bool VM::userFunctionRunnable(const std::string& name, const AST::CallTarget& target) {
    if (!target.found) {
        DiagnosticLine() << "[VM::execute] WARNING: Function not found: \"" << name
                         << "\", returning void";
        return false;
    }
    if (!target.enabled) {
        DiagnosticLine() << "[VM::execute] WARNING: Function disabled: \"" << name
                         << "\", returning void";
        return false;
    }
    return true;
}

inline std::chrono::steady_clock::time_point VM::openUserCall(const AST::CallTarget& target) {
    std::chrono::steady_clock::time_point started{};
    if (!diagnosticsDiscarded()) {
        writeDiagnosticText(target.foundLine);
        started = clock();
        if (callDepth == 1) startRunClock(started);
    } else if (callDepth == 1) {
        startRunClock(clock());
    }
    return started;
}

inline void VM::setArguments(const std::vector<Value>& args, std::vector<Value>* owned,
                             std::vector<ArgumentSpan>* spans) {
    // The arguments go straight into _argv's storage, which the last call
    // at this depth left in the frame's first entry.
    LocalFrame& frame = localFrames.back();  // new, so empty
    Value& argvValue = frame.addAbsentArray("_argv");
    size_t argc = 0;
    if (!args.empty()) {
        if (argvValue.isVoid()) argvValue = Value(Value::Array{});
        Value::Array& argv = argvValue.asArrayMutable();
        fillArguments(argv, args, owned, spans);
        argc = argv.size();
    }
    if (argc == 0) argvValue = Value(Value::Array{});  // no storage, as any empty array
    frame.addAbsent("_argc") = Value(static_cast<int64_t>(argc));
}

inline void VM::fillArguments(Value::Array& argv, const std::vector<Value>& args,
                              std::vector<Value>* owned, std::vector<ArgumentSpan>* spans) {
    for (size_t i = 0; i < args.size(); ++i) {
        const size_t start = argv.size();
        const bool spread = args[i].getType() == ValueType::ARRAY;
        if (owned != nullptr) {
            Value& arg = (*owned)[i];
            if (spread) {
                argv.insert(argv.end(), std::make_move_iterator(arg.array().begin()),
                            std::make_move_iterator(arg.array().end()));
            } else {
                argv.push_back(std::move(arg));
            }
        } else if (spread) {
            argv.insert(argv.end(), args[i].array().begin(), args[i].array().end());
        } else {
            argv.push_back(args[i]);
        }
        if (spans) spans->push_back({start, argv.size() - start, spread});
    }
}

inline Value VM::runDeclarations(const std::vector<FunctionDecl>& selected) {
    Value result;
    try {
        const auto nonoverload = [](const FunctionDecl& d) { return d.nonoverload; };
        // A break or continue that leaves a declaration ends the call with void.
        if (selected.size() > 1 && std::none_of(selected.begin(), selected.end(), nonoverload)) {
            // Read before the declarations run, which may rewrite it.
            const bool asArray = vm_internal::hasOptionWord(optionsOf(selected.front()), "array");
            std::vector<Value> kept;
            bool broken = false;
            for (const FunctionDecl& d : selected) {
                Value r = runFunctionDecl(d);
                if (takeLoopExit()) {
                    broken = true;
                    break;
                }
                if (!r.isVoid()) kept.push_back(std::move(r));
            }
            if (!broken && !runOutOfTime()) result = joinDeclarationResults(kept, asArray);
        } else {
            result = runFunctionDecl(selected.front());
            if (takeLoopExit()) result = Value();
        }
    } catch (const BreakException&) {
        result = Value();
    } catch (const ContinueException&) {
        result = Value();
    }
    return result;
}

inline void VM::writeBackReferences(const std::vector<ReferenceArgument>& referenceArgs,
                                    const std::vector<ArgumentSpan>& spans) {
    const auto argvIt = localFrames.back().find("_argv");
    if (argvIt == localFrames.back().end() || argvIt->second.getType() != ValueType::ARRAY) return;
    // Targets lie in the caller's frames or the globals, never in this
    // call's frame, so _argv stays in place while they are written.
    const Value::Array& written = argvIt->second.array();
    const size_t n = written.size();
    for (const ReferenceArgument& ref : referenceArgs) {
        if (ref.argumentIndex >= spans.size()) continue;
        const ArgumentSpan& span = spans[ref.argumentIndex];
        if (span.spread) {
            const size_t from = std::min(span.start, n);
            const size_t to = std::min(span.start + span.count, n);
            writeReference(ref.target,
                           Value(Value::Array(written.begin() + from, written.begin() + to)));
        } else if (span.start < n) {
            writeReference(ref.target, written[span.start]);
        }
    }
}

inline void VM::closeUserCall(const std::string& completePrefix,
                              std::chrono::steady_clock::time_point started, const Value& result) {
    if (diagnosticsDiscarded()) {
        // The text form of an array draws from the shared engine whether or
        // not its line is written: the draw stays.
        if (callDepth <= 3 && result.getType() == ValueType::ARRAY) (void)result.asString();
        return;
    }
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock() - started).count();
    DiagnosticLine line;
    line << completePrefix << static_cast<int64_t>(tookMs) << "ms)";
    if (callDepth <= 3) {
        line << " => ";
        appendQuotedResult(line, result);
    }
}

void VM::handleFunctionDepthLimit(const std::string& name, const FunctionDecl& first) {
    vmLog("[VM::execute] ERROR: function call depth limit (fncdepth " +
          std::to_string(functionDepthLimit) + ") exceeded while calling: " + name);
    const auto pathIt = sourcePaths.find(first.sourceId);
    const std::string path = pathIt == sourcePaths.end() ? std::string() : pathIt->second;
    static const std::string handler = "shiori.OnCallLimit";
    if (name != handler && hasFunction(handler)) {
        // The handler may call freely; the limit comes back however it ends.
        const int32_t saved = functionDepthLimit;
        functionDepthLimit = 0;
        ScopeExit restore([this, saved] { functionDepthLimit = saved; });
        execute(handler, {Value(path), Value("")});
        return;
    }
    lastError = 97;
    errorLog.push_back("E_E 97: function call depth limit exceeded: " + name);
}
