#include "app/ButtonMnemonics.h"

#include <cctype>
#include <cstddef>

namespace orvanta {

namespace {

struct Mnemonic {
    std::string_view text;
    std::size_t letterAt;
};

// "Save Bank B" and "Load Bank B" are shown with "Save Bank A" and "Load Bank A": the second
// bank takes letters of its own; "Back up first", shown with all of them, takes the "p".
constexpr Mnemonic kMnemonics[] = {
    {"Find Devices", 0},    {"Update", 0},        {"Save Presets", 0}, {"Load Presets", 0},
    {"Save Bank A", 0},     {"Save Bank B", 10},  {"Load Bank A", 0},  {"Load Bank B", 8},
    {"Load Wavetables", 5}, {"Back up first", 6},
};

const Mnemonic* mnemonicEntry(std::string_view text) {
    for (const Mnemonic& entry : kMnemonics) {
        if (entry.text == text) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

std::string textWithMnemonic(std::string_view text) {
    const Mnemonic* entry = mnemonicEntry(text);
    std::string marked;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' || (entry != nullptr && i == entry->letterAt)) {
            marked += '&';
        }
        marked += text[i];
    }
    return marked;
}

char mnemonicOf(std::string_view text) {
    const Mnemonic* entry = mnemonicEntry(text);
    if (entry == nullptr) {
        return '\0';
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[entry->letterAt])));
}

}  // namespace orvanta
