#include "firmware/IntelHexReader.h"

namespace orvanta {

// Placeholder until the loader lands.
int32_t IntelHexReader::load(const char*, const uint8_t*&) {
    return -1;
}
bool IntelHexReader::parseLine(std::string_view) {
    return false;
}

}  // namespace orvanta
