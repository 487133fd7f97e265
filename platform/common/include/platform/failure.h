#pragma once
// The way routines that return false on failure hand the reason to a caller that asked for it.

#include <string>

namespace platform {

// Puts `message` into *error when the caller passed somewhere for it; false, for `return
// fail(...)`.
inline bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace platform
