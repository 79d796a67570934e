/*
 * Gathers memory figures in bytes, first by parsing /proc/meminfo text line by line, then from
 * sysinfo(2) for any figure still absent. Every multiplication and addition is checked, so a
 * figure that would overflow 64 bits stays absent rather than wrapping.
 */
#include "base/memory_info.h"

#include <sys/sysinfo.h>

#include <string>

#include "base/regular_file.h"

namespace tavra::base {

namespace {

constexpr uint64_t kKibibyte = 1024;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// a * b, or nothing when it does not fit.
std::optional<uint64_t> multiplied(uint64_t a, uint64_t b) {
    if (b != 0 && a > UINT64_MAX / b) return std::nullopt;
    return a * b;
}

// The byte count of one line's "<number> kB" after the colon.
std::optional<uint64_t> kibibytesAsBytes(std::string_view rest) {
    // Skips blanks, needs at least one digit and stops at the first non-digit, so the " kB" after
    // the number is not checked: " 16384 kB" gives 16384 * 1024 = 16777216.
    size_t i = 0;
    while (i < rest.size() && isBlank(rest[i]))
        ++i;
    if (i == rest.size() || !isDigit(rest[i])) return std::nullopt;
    uint64_t number = 0;
    for (; i < rest.size() && isDigit(rest[i]); ++i) {
        const std::optional<uint64_t> shifted = multiplied(number, 10);
        const uint64_t digit = static_cast<uint64_t>(rest[i] - '0');
        // Each digit is checked before it is added, so a number past 2^64 - 1 gives nothing.
        if (!shifted || *shifted > UINT64_MAX - digit) return std::nullopt;
        number = *shifted + digit;
    }
    return multiplied(number, kKibibyte);
}

void fillFromSysinfo(MemoryFigures& figures) {
    struct sysinfo info {};
    // When the call fails, every missing figure stays absent.
    if (::sysinfo(&info) != 0) return;
    // A unit of 0 is taken as 1 so that the counts are not all multiplied to zero.
    const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    auto bytes = [unit](unsigned long count) { return multiplied(count, unit); };
    // Only figures that /proc/meminfo left absent are filled, so its values win.
    if (!figures.physicalTotal) figures.physicalTotal = bytes(info.totalram);
    if (!figures.physicalAvailable) {
        // Without the kernel's estimate, free memory and buffers are what can
        // be had at once.
        const std::optional<uint64_t> free = bytes(info.freeram);
        const std::optional<uint64_t> buffers = bytes(info.bufferram);
        if (free && buffers && *free <= UINT64_MAX - *buffers)
            figures.physicalAvailable = *free + *buffers;
    }
    if (!figures.swapTotal) figures.swapTotal = bytes(info.totalswap);
    if (!figures.swapAvailable) figures.swapAvailable = bytes(info.freeswap);
}

}  // namespace

MemoryFigures parseMeminfo(std::string_view text) {
    MemoryFigures figures;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // Moved past the line end before any skip, so a last line without "\n" puts start beyond
        // the size and ends the loop.
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The name must match exactly up to the colon. A later line of the same name replaces the
        // figure, while a line whose number fails leaves the earlier one.
        const std::string_view name = line.substr(0, colon);
        std::optional<uint64_t>* slot = nullptr;
        if (name == "MemTotal") {
            slot = &figures.physicalTotal;
        } else if (name == "MemAvailable") {
            slot = &figures.physicalAvailable;
        } else if (name == "SwapTotal") {
            slot = &figures.swapTotal;
        } else if (name == "SwapFree") {
            slot = &figures.swapAvailable;
        }
        if (!slot) continue;
        if (const std::optional<uint64_t> bytes = kibibytesAsBytes(line.substr(colon + 1)))
            *slot = bytes;
    }
    return figures;
}

MemoryFigures readMemoryFigures() {
    MemoryFigures figures;
    // The kernel gives /proc files as regular files of size 0; they are read
    // to their end all the same.
    if (std::optional<RegularFileReader> reader = RegularFileReader::open("/proc/meminfo")) {
        if (const std::optional<std::string> text = reader->readAll())
            figures = parseMeminfo(*text);
    }
    if (!figures.physicalTotal || !figures.physicalAvailable || !figures.swapTotal ||
        !figures.swapAvailable)
        fillFromSysinfo(figures);
    return figures;
}

}  // namespace tavra::base
