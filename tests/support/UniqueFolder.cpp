/*
 * Draws random names in the temporary folder until one can be created, giving up with an exception
 * after 100 taken names.
 */
#include "tests/support/UniqueFolder.h"

#include <random>
#include <stdexcept>

namespace orvanta::testing {

std::filesystem::path makeUniqueFolder(const std::string& prefix) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // Both bounds are inclusive and sizeof counts the closing NUL: 36 characters give 37, so the
    // highest index is 35, the '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 10; ++i) {
            name += kLetters[pick(random)];
        }
        // create_directory is false, without an error, when the name is taken.
        if (std::filesystem::create_directory(temporary / name)) {
            return temporary / name;
        }
    }
    throw std::runtime_error("no unique folder in " + temporary.string());
}

}  // namespace orvanta::testing
