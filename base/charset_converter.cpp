/*
 * Opens iconv conversions between charset names vetted by iconvCharsetName and converts whole
 * texts through a fixed-size buffer. open maps both names first and then wraps the handle. convert
 * resets the shift state, feeds all of the input and then writes the closing shift sequence.
 * convertEncodingVM joins these steps and touches its output only when the conversion succeeds.
 */
#include "base/charset_converter.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "base/charset.h"

namespace {

// iconv's error result, (size_t)-1.
constexpr size_t kFailed = static_cast<size_t>(-1);
constexpr size_t kChunkSize = 65536;

}  // namespace

std::optional<CharsetConverter> CharsetConverter::open(std::string_view from, std::string_view to) {
    const std::optional<std::string> fromName = iconvCharsetName(from);
    const std::optional<std::string> toName = iconvCharsetName(to);
    if (!fromName || !toName) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::optional<tavra::base::IconvHandle> handle =
        tavra::base::IconvHandle::open(fromName->c_str(), toName->c_str());
    if (!handle) return std::nullopt;
    return CharsetConverter(std::move(*handle));
}

std::optional<std::string> CharsetConverter::convert(std::string_view input) {
    iconv(handle_.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state

    std::string result;
    std::vector<char> chunk(kChunkSize);
    // One step of iconv into an emptied chunk, appending what it produced.
    // With no input pointer the step writes the sequence that returns the
    // converter to its initial shift state.
    auto step = [&](char** in, size_t* inLeft) {
        char* out = chunk.data();
        size_t outLeft = chunk.size();
        const size_t rc = iconv(handle_.get(), in, inLeft, &out, &outLeft);
        // errno is saved around the append, which may allocate and change errno, because the loops
        // below read it after the step returns.
        const int err = errno;
        result.append(chunk.data(), chunk.size() - outLeft);
        errno = err;
        return rc;
    };

    char* in = const_cast<char*>(input.data());  // iconv never writes through it
    size_t inLeft = input.size();
    // An empty input skips straight to the closing step.
    while (inLeft > 0) {
        // Any result other than the error result means all of the input was consumed. E2BIG only
        // means the buffer filled, so the loop runs again with the buffer emptied; every other
        // error, such as an invalid or incomplete sequence, fails the whole conversion.
        if (step(&in, &inLeft) != kFailed) break;
        if (errno != E2BIG) return std::nullopt;
    }
    // The closing sequence can also overflow the buffer, so this step repeats on E2BIG too.
    while (step(nullptr, nullptr) == kFailed) {
        if (errno != E2BIG) return std::nullopt;
    }
    return result;
}

bool convertEncodingVM(std::string_view input, std::string_view from, std::string_view to,
                       std::string& output) {
    std::optional<CharsetConverter> converter = CharsetConverter::open(from, to);
    if (!converter) return false;
    std::optional<std::string> converted = converter->convert(input);
    if (!converted) return false;
    output = std::move(*converted);
    return true;
}
