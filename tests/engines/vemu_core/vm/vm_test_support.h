// Shared helpers of the interpreter tests: dictionaries from text, a clock
// the test moves by hand, stand-in built-ins, stderr capture and a thread
// with a large stack for deep recursion.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "builtins/registry.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "vm/vm.h"

namespace vm_test {

// Parses dictionary text and registers every function under a new source.
inline int32_t loadDictionary(VM& vm, const std::string& text,
                              const std::string& path = "dic/test.dic") {
    Lexer lexer(text);
    Parser parser(lexer.tokenize());
    const auto functions = parser.parse();
    const int32_t id = vm.beginSource(path);
    for (const auto& f : functions)
        vm.registerFunction(f->name, f);
    return id;
}

// Runs `body` on a thread with a 256 MiB stack, as the engine runs its loop
// on a large-stack thread; rethrows what the body threw.
inline void runWithLargeStack(const std::function<void()>& body) {
    struct Job {
        const std::function<void()>* body;
        std::exception_ptr error;
    } job{&body, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{256} << 20);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attr,
        [](void* raw) -> void* {
            auto* j = static_cast<Job*>(raw);
            try {
                (*j->body)();
            } catch (...) {
                j->error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (made != 0) throw std::runtime_error("could not start thread");
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
}

// A clock that stands still until the test moves it.
struct ManualClock {
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1000);
    void advanceMs(int64_t ms) { now += std::chrono::milliseconds(ms); }
    void install(VM& vm) {
        vm.setClock([this] { return now; });
    }
};

// Lines of captured standard error.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return lines;
}

inline size_t countLines(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (const auto& l : linesOf(text))
        n += l == line ? 1 : 0;
    return n;
}

inline size_t countContaining(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (const auto& l : linesOf(text))
        n += l.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// Stand-in for EVAL as the built-in library defines it for code text: the
// text runs as a block in the caller's scope, a return gives its value, and
// break and continue pass through to the caller.
inline void installEvalStandIn(VM& vm) {
    vm.builtins["EVAL"] = [&vm](const std::vector<Value>& args) -> Value {
        if (args.empty()) return Value();
        Lexer lexer("__eval_expr__ {\n" + args[0].asString() + "\n}");
        Parser parser(lexer.tokenize());
        for (const auto& f : parser.parse()) {
            if (f->name != "__eval_expr__") continue;
            try {
                return vm.executeBlock(f->body);
            } catch (VM::ReturnException& r) {
                return std::move(r.value);
            }
        }
        return Value();
    };
}

// The set of results a call gives over many runs.
inline std::set<std::string> outcomes(VM& vm, const std::string& function, int runs = 200) {
    std::set<std::string> seen;
    for (int i = 0; i < runs; ++i)
        seen.insert(vm.execute(function, {}).asString());
    return seen;
}

class VmTest : public ::testing::Test {
protected:
    VM vm{&registerAllBuiltins};

    void load(const std::string& text, const std::string& path = "dic/test.dic") {
        loadDictionary(vm, text, path);
    }
    Value call(const std::string& name, const std::vector<Value>& args = {}) {
        return vm.execute(name, args);
    }
    // Calls with standard error captured into `log`.
    Value callLogged(const std::string& name, std::string& log,
                     const std::vector<Value>& args = {}) {
        ::testing::internal::CaptureStderr();
        Value result = vm.execute(name, args);
        log = ::testing::internal::GetCapturedStderr();
        return result;
    }
    // The value of one expression evaluated inside a function body.
    Value eval(const std::string& expression) {
        vm.funcDeclErase("__probe__");
        load("__probe__ {\n return " + expression + "\n}");
        return call("__probe__");
    }
};

inline Value::Array strings(std::initializer_list<const char*> items) {
    Value::Array out;
    for (const char* s : items)
        out.emplace_back(s);
    return out;
}

// Compact text of a value with its kinds, for exact comparisons:
// "s:abc", "i:3", "r:1.5", "v", "[i:1,s:x]", "{k=i:1}".
inline std::string describe(const Value& v) {
    switch (v.getType()) {
        case ValueType::VOID:
            return "v";
        case ValueType::STRING:
            return "s:" + v.text();
        case ValueType::INT:
            return "i:" + std::to_string(v.integer());
        case ValueType::REAL:
            return "r:" + v.asString();
        case ValueType::ARRAY: {
            std::string out = "[";
            for (size_t i = 0; i < v.array().size(); ++i) {
                if (i) out += ",";
                out += describe(v.array()[i]);
            }
            return out + "]";
        }
        case ValueType::DICT: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, e] : v.dict()) {
                if (!first) out += ",";
                first = false;
                out += k + "=" + describe(e);
            }
            return out + "}";
        }
    }
    return "?";
}

}  // namespace vm_test
