// Variable persistence: SAVEVAR, RESTOREVAR, DUMPVAR, REGISTERTEMPVAR and
// UNREGISTERTEMPVAR. The save file is one compact JSON object of typed
// members (save_file_format.h), each with the variable's delimiter.
#pragma once

#include <string>

class VM;

void registerPersistenceBuiltins(VM& vm);

// The save file of a SAVEVAR or RESTOREVAR call: the name a script gave,
// resolved under the ghost root and confined to it, or else the host's save
// file, or else "vemu_variable.cfg" under the ghost root.
struct SaveFileLocation {
    std::string shown;     // as resolved by name, for messages
    std::string physical;  // what is read and written; "" when refused
};
SaveFileLocation variableSaveFilePath(const VM& vm, const std::string& name);
