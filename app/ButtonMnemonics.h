#pragma once
// The Alt+letter of each operation button, for a front end that marks it in the button's text
// (Win32 takes "&" before the letter). The buttons shown together have distinct letters.
#include <string>
#include <string_view>

namespace orvanta {

// text with "&" before its letter; a text without a letter comes back with any "&" doubled,
// so that it still reads as itself.
std::string textWithMnemonic(std::string_view text);
// The letter of text in upper case, or '\0' when it has none.
char mnemonicOf(std::string_view text);

}  // namespace orvanta
