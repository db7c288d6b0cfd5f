#include "firmware/FlashAddress.h"

#include <cstdio>

namespace orvanta {

std::string flashAddressText(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}

}  // namespace orvanta
