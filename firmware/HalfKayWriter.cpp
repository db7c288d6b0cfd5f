#include "firmware/HalfKayWriter.h"

namespace orvanta {

HalfKayWriter::HalfKayWriter(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                             const DeviceCatalogue& catalogue, Pause& pause)
    : link_(link), reader_(reader), image_(image), catalogue_(catalogue), pause_(pause) {}

// Placeholders until the HalfKay writer lands.
bool HalfKayWriter::probe(uint16_t, uint16_t) {
    return false;
}
int HalfKayWriter::flashFile(uint16_t, uint16_t, const char*, int32_t, int32_t) {
    return 1;
}

}  // namespace orvanta
