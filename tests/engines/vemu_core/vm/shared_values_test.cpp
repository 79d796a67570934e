// Arrays are shared between copies until one of them is written: writes
// through a by-reference argument, an element assignment or _argv must
// reach only the variable they name.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vm_test_support.h"

using namespace vm_test;

namespace {

TEST_F(VmTest, WritesThroughReferencesReachOnlyTheNamedCopy) {
    load(R"dic(
        setFirst { _argv[0] = 5 }
        element { a = (1, 2, 3); b = a; setFirst(&a[1]) }
        whole { a = (1, 2); b = a; setFirst(&a) }
        nested { a = (0, (1, 2)); b = a[1]; setFirst(&a[1][0]) }
        local { _a = (1, 2); _b = _a; setFirst(&_b[0]); a = _a; b = _b }
        argv { a = (1, 2); b = touch(a) }
        touch { _argv[0] = 7; _argv }
    )dic");
    // Each case gives a function and the expected a and b afterwards; in "element", b = a shares
    // the array, then the write through &a[1] gives a its own copy, so a becomes [1, 5, 3] while b
    // keeps [1, 2, 3].
    const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> cases = {
        {"element", {"[i:1,i:5,i:3]", "[i:1,i:2,i:3]"}},
        {"whole", {"[i:5,i:2]", "[i:1,i:2]"}},
        {"nested", {"[i:0,[i:5,i:2]]", "[i:1,i:2]"}},
        {"local", {"[i:1,i:2]", "[i:5,i:2]"}},
        {"argv", {"[i:1,i:2]", "[i:7,i:2]"}},
    };
    for (const auto& [name, expected] : cases) {
        // Globals are cleared between cases so a and b from one case cannot carry into the next.
        vm.globals.clear();
        call(name);
        EXPECT_EQ(describe(vm.globals["a"]), expected.first) << name;
        EXPECT_EQ(describe(vm.globals["b"]), expected.second) << name;
    }
}

TEST_F(VmTest, AnElementWriteLeavesEarlierCopiesAlone) {
    load(R"dic(
        grow {
            _a = (0,)
            _i = 1
            while _i < 4 {
                _b = _a
                _a[_i] = _i
                sizes[_i - 1] = ARRAYSIZE(_b)
                _i += 1
            }
            all = _a
        }
    )dic");
    // sizes starts with three void elements for grow to fill at indexes 0 to 2.
    vm.globals["sizes"] = Value(Value::Array{Value(), Value(), Value()});
    call("grow");
    // Each _b copied before _a[_i] is written keeps the older size: 1, 2 and 3 for _i = 1, 2 and
    // 3.
    EXPECT_EQ(describe(vm.globals["sizes"]), "[i:1,i:2,i:3]");
    EXPECT_EQ(describe(vm.globals["all"]), "[i:0,i:1,i:2,i:3]");
}

}  // namespace
