// The one owner of an iconv conversion descriptor: whoever converts text
// (the charset built-ins through CharsetConverter, TavraVemuPlugin's PLUGIN
// texts) opens and closes descriptors only through it.
#pragma once

#include <iconv.h>

#include <optional>

namespace tavra::base {

class IconvHandle {
public:
    // A descriptor converting from charset `from` to charset `to`, the names
    // as iconv takes them; nothing when iconv refuses, with errno telling why.
    static std::optional<IconvHandle> open(const char* from, const char* to);

    IconvHandle(IconvHandle&& other) noexcept;
    IconvHandle& operator=(IconvHandle&& other) noexcept;
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle();

    iconv_t get() const { return handle_; }

private:
    explicit IconvHandle(iconv_t handle) : handle_(handle) {}

    iconv_t handle_;
};

}  // namespace tavra::base
