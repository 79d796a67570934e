// Fuzz entry point for the variable save file's decoder: any bytes parse or
// not, every member decodes or is skipped, and whatever decodes can be saved
// again and restored from what was saved.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "builtins/save_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<nlohmann::json> document = parseSaveFileText(text);
    if (!document) return 0;
    isSupportedSaveFormat(*document);
    if (!document->is_object()) return 0;
    for (const auto& [name, member] : document->items()) {
        const std::optional<Value> value = decodeSavedValue(member);
        if (!value) continue;
        const nlohmann::json saved = encodeSavedValue(*value);
        if (!decodeSavedValue(saved)) std::abort();
        try {
            const std::optional<nlohmann::json> reread = parseSaveFileText(saved.dump());
            if (!reread || !decodeSavedValue(*reread)) std::abort();
        } catch (const nlohmann::json::type_error&) {
            // Text that is not valid UTF-8 is not written; SAVEVAR leaves
            // such a variable out.
        }
    }
    return 0;
}
