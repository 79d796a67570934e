// The user's trash: counting what it holds and emptying it. Neither the walk
// nor the removal ever follows a symbolic link: a link is an item of its own,
// and a trash folder that is itself a link counts as empty.
#pragma once

#include <cstdint>
#include <string>

namespace toolnest {

struct TrashScan {
    size_t files = 0;     // items that are not folders, at any depth
    uint64_t bytes = 0;   // allocated size of every item, folders included
};

// Everything below `trash`, hidden items included, going on past items that
// cannot be read. A trash that cannot be read holds nothing.
TrashScan scan_user_trash(const std::string& trash);

// Removes every top-level item of `trash` with everything inside it; answers
// the number of top-level items that could not be removed whole.
size_t remove_trash_items(const std::string& trash);

// The trash folder of the user: ".Trash" in the home folder, or "" when there
// is no home folder.
std::string user_trash_folder();

}  // namespace toolnest
