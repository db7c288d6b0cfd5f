#pragma once
// Root ignores file modes, so checks of what a user may not do run as "nobody".
#include <sys/types.h>

#include <functional>
#include <string>

namespace orvanta::testing {

// The user and group id of "nobody".
inline constexpr uid_t kUnprivilegedId = 65534;

// Makes the calling process that user; false when it cannot.
bool becomeUnprivileged();
// Runs f in a child process as that user when this process is root, else directly; returns
// what f returns.
std::string asUnprivilegedUser(const std::function<std::string()>& f);

}  // namespace orvanta::testing
