/*
 * Decides whether a call statement's value is kept from being an output candidate. A call is
 * silent when its name is in a fixed set of internal operator names and built-ins called only for
 * their effect. The set is built once, on first use, and the answer is stored in the node so that
 * later checks only read it.
 */
#include "vm/output_suppression.h"

#include <string_view>
#include <unordered_set>

namespace {

const std::unordered_set<std::string_view>& silentCallNames() {
    static const std::unordered_set<std::string_view> names = {
        // Internal operators.
        "__array_concat_assign__", "__assign__", "__plus_assign__", "__minus_assign__",
        "__star_assign__", "__slash_assign__", "__percent_assign__", "__concat_assign__",
        "__range_assign__", "__range_concat_assign__", "__postinc__", "__postdec__", "__preinc__",
        "__predec__",
        // Built-ins called for their effect.
        "APPEND_RUNTIME_DIC", "CHARSETLIB", "CHARSETLIBEX", "CLEARERRORLOG", "DICLOAD", "DICUNLOAD",
        "ERASEVAR", "EXECUTE", "EXECUTE_WAIT", "FCLOSE", "FCOPY", "FDEL", "FOPEN", "FRENAME",
        "FSEEK", "FWRITE", "FWRITE2", "FWRITEBIN", "FWRITEDECODE", "FWRITEJSON", "FUNCDECL_ERASE",
        "FUNCDECL_WRITE", "LETTONAME", "LOADLIB", "LOGGING", "MKDIR", "RMDIR", "REGISTERTEMPVAR",
        "RESTOREVAR", "SAVEVAR", "SETDELIM", "SETGLOBALDEFINE", "SETLASTERROR", "SETSETTING",
        "SETTAMAHWND", "SLEEP", "SRAND", "UNDEFFUNC", "UNDEFGLOBALDEFINE", "UNLOADLIB",
        "UNREGISTERTEMPVAR"};
    return names;
}

}  // namespace

bool isOutputSuppressedCall(const AST::CallNode& call) {
    // Replaces the node's unset negative marker with 1 or 0, so the inline check in the header
    // reads the field instead of coming back here.
    call.outputSuppressed = silentCallNames().count(call.name) != 0 ? 1 : 0;
    return call.outputSuppressed != 0;
}
