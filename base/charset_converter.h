// A converter between two of our charsets, by their names as the built-ins
// know them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/iconv_handle.h"

class CharsetConverter {
public:
    // Opens a converter from one charset name to another. Both names go
    // through iconvCharsetName first; an unknown name or a pair iconv refuses
    // gives nothing, with errno telling why (EINVAL for an unknown name).
    static std::optional<CharsetConverter> open(std::string_view from, std::string_view to);

    // Converts a whole text from the initial shift state and ends it in the
    // initial state again, so a stateful target (ISO-2022-JP) gets its closing
    // escape. Nothing when the input is invalid or incomplete in the source
    // charset or holds a character the target cannot represent.
    std::optional<std::string> convert(std::string_view input);

private:
    explicit CharsetConverter(tavra::base::IconvHandle handle) : handle_(std::move(handle)) {}

    tavra::base::IconvHandle handle_;
};
