// The global defines of the loaded dictionaries, as the built-ins see them.
#include "vm/vm.h"

bool VM::hasGlobalDefine(const std::string& name) const {
    return globalDefines.count(name) != 0;
}

bool VM::eraseGlobalDefine(const std::string& name) {
    return globalDefines.erase(name) != 0;
}

std::vector<std::pair<std::string, std::string>> VM::globalDefineList() const {
    return {globalDefines.begin(), globalDefines.end()};
}
