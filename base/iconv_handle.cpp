/*
 * Owns one iconv descriptor and can only be moved. The value iconv_open returns on failure also
 * marks a moved-from handle, so neither the destructor nor move assignment closes that one.
 */
#include "base/iconv_handle.h"

namespace tavra::base {

namespace {

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

std::optional<IconvHandle> IconvHandle::open(const char* from, const char* to) {
    // iconv_open takes the target charset first, hence the swapped order.
    iconv_t handle = iconv_open(to, from);
    if (handle == kNoHandle) return std::nullopt;
    return IconvHandle(handle);
}

IconvHandle::IconvHandle(IconvHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNoHandle;
}

IconvHandle& IconvHandle::operator=(IconvHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) iconv_close(handle_);
        handle_ = other.handle_;
        other.handle_ = kNoHandle;
    }
    return *this;
}

IconvHandle::~IconvHandle() {
    if (handle_ != kNoHandle) iconv_close(handle_);
}

}  // namespace tavra::base
