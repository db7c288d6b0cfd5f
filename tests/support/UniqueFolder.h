#pragma once
// A new, empty folder with a name no other test or process uses at the same time.
#include <filesystem>
#include <string>

namespace orvanta::testing {

// Made in the system's temporary folder, named prefix plus random letters.
std::filesystem::path makeUniqueFolder(const std::string& prefix);

}  // namespace orvanta::testing
