// A malloc'ed text released with free when its owner goes out of scope.
#pragma once

#include <cstdlib>
#include <memory>

namespace hoardbox {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

using OwnedText = std::unique_ptr<char, FreeText>;

}  // namespace hoardbox
