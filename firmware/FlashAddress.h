#pragma once
#include <cstdint>
#include <string>

namespace orvanta {

// A flash address as every status text and explanation shows it: "0x00123".
std::string flashAddressText(uint32_t address);

}  // namespace orvanta
