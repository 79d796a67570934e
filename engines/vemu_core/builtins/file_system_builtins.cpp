// The file-system built-ins: FWRITE2, FSIZE, FENUM, FCOPY, FMOVE, FDEL,
// FRENAME, MKDIR, RMDIR, FATTRIB and FDIGEST. Paths are the script's,
// resolved under the ghost root and confined to it (file_operations.h);
// every failure is the built-in's failure value, and none of them sets the
// last-error number.
#include <cstdint>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/file_builtins.h"
#include "builtins/file_operations.h"
#include "vm/vm.h"
#include "builtins/vm_bound_builtin.h"

namespace {

// Success and failure reach scripts as the integers 1 and 0.
Value flag(bool ok) {
    return Value(int32_t{ok ? 1 : 0});
}

// Two arguments are needed, the path and the bytes; with fewer, nothing is written.
Value fWrite2(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return flag(false);
    return flag(writeWholeFile(vm.ghostRootPath, args[0].asString(), args[1].asString()));
}

// Both a missing argument and a refused or unreadable file answer -1.
Value fSize(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(int32_t{-1});
    // For example, 5 GiB (5368709120) is shown as 1073741824, and 3 GiB (3221225472) lands in the
    // negative range as -1073741824.
    const std::optional<uint64_t> size = fileSize(vm.ghostRootPath, args[0].asString());
    if (!size) return Value(int32_t{-1});
    // The low 32 bits, as every size a script sees.
    return Value(static_cast<int32_t>(static_cast<uint32_t>(*size)));
}

// Missing arguments give an empty array, not a failure value. The listing stops early whenever the
// predicate from loopMayContinue answers false.
Value fEnum(VM& vm, const BuiltinArgs& args) {
    Value::Array names;
    if (!hasArg(args, 1)) return Value(std::move(names));
    for (std::string& name :
         listFiles(vm.ghostRootPath, args[0].asString(), args[1].asString(), loopMayContinue(vm)))
        names.emplace_back(std::move(name));
    return Value(std::move(names));
}

// Source first, then target; a folder target receives the source's name.
Value fCopy(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return flag(false);
    return flag(copyFile(vm.ghostRootPath, args[0].asString(), args[1].asString()));
}

// Fails when anything stands at the destination.
Value fMove(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return flag(false);
    return flag(moveFile(vm.ghostRootPath, args[0].asString(), args[1].asString()));
}

// One argument, the path of a file, link or empty folder.
Value fDel(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return flag(false);
    return flag(deleteFile(vm.ghostRootPath, args[0].asString()));
}

// Unlike FMOVE, this replaces whatever stands at the new name.
Value fRename(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return flag(false);
    return flag(renameFile(vm.ghostRootPath, args[0].asString(), args[1].asString()));
}

// Also answers 1 when the folder already existed.
Value mkDir(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return flag(false);
    return flag(makeDirectory(vm.ghostRootPath, args[0].asString()));
}

// Answers 0 when nothing was removed.
Value rmDir(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return flag(false);
    return flag(removeDirectory(vm.ghostRootPath, args[0].asString()));
}

// Failure gives the integer -1 instead of an array, so a script must check the kind of the result.
// Success gives 11 integers in FileAttributes order.
Value fAttrib(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(int32_t{-1});
    const std::optional<FileAttributes> attributes =
        fileAttributes(vm.ghostRootPath, args[0].asString());
    if (!attributes) return Value(int32_t{-1});
    Value::Array out;
    for (int64_t a : *attributes)
        out.emplace_back(a);
    return Value(std::move(out));
}

// Every failure, including a missing argument, answers the empty string.
Value fDigest(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return Value(std::string());
    return Value(fileDigest(vm.ghostRootPath, args[0].asString(), args[1].asString()));
}

}  // namespace

// Binds each script name to its function in this VM's table.
void registerFileSystemBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"FWRITE2", fWrite2},
                               {"FSIZE", fSize},
                               {"FENUM", fEnum},
                               {"FCOPY", fCopy},
                               {"FMOVE", fMove},
                               {"FDEL", fDel},
                               {"FRENAME", fRename},
                               {"MKDIR", mkDir},
                               {"RMDIR", rmDir},
                               {"FATTRIB", fAttrib},
                               {"FDIGEST", fDigest},
                           });
}
