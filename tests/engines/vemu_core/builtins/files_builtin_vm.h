// An interpreter whose ghost root is a TestGhost, for calling built-ins the
// way a dictionary does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/registry.h"
#include "files_test_ghost.h"
#include "vm/vm.h"

// Pairs a scratch TestGhost with a VM that has every built-in registered. ghost is declared before
// vm, so both exist by the time the constructor body sets the VM's ghost root to the scratch
// folder.
class GhostVm {
public:
    GhostVm() { vm.setGhostRootPath(ghost.rootText()); }

    // Forwards to VM::callBuiltin by name. args defaults to empty so tests can call a built-in
    // with no arguments.
    Value call(const std::string& name, std::vector<Value> args = {}) {
        return vm.callBuiltin(name, args);
    }

    TestGhost ghost;
    VM vm{&registerAllBuiltins};
};

// Passes only for an INT equal to expected. On failure the message shows the kind as its numeric
// enum value and the value as text.
inline ::testing::AssertionResult isInt(const Value& v, int64_t expected) {
    if (v.getType() == ValueType::INT && v.integer() == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(v.getType()) << " value \""
                                         << v.asString() << "\", expected integer " << expected;
}

// Passes only for a STRING whose text equals expected, with the same failure message format as
// isInt.
inline ::testing::AssertionResult isText(const Value& v, const std::string& expected) {
    if (v.getType() == ValueType::STRING && v.text() == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "kind " << static_cast<int>(v.getType()) << " value \"" << v.asString()
           << "\", expected text \"" << expected << "\"";
}
