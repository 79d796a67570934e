// The scope that the platform's object runtime would need around each request
// to release the temporaries of its string and JSON services. The text and
// JSON services here are plain C++ objects that release themselves, so the
// scope holds nothing; it marks where such a pool belongs.
#pragma once

namespace tavra::zuril {

class AutoreleaseScope {
public:
    // Pushing and popping the pool: nothing to do without the runtime.
    AutoreleaseScope() {}
    ~AutoreleaseScope() {}
    AutoreleaseScope(const AutoreleaseScope&) = delete;
    AutoreleaseScope& operator=(const AutoreleaseScope&) = delete;
};

}  // namespace tavra::zuril
