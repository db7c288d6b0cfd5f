// hidraw, libusb and an installed hidapi on Windows: nothing to settle beyond hid_write.
#include "devices/HidapiPendingWrite.h"

extern "C" int orvanta_hid_settle_write(hid_device*, int) {
    return -1;
}

extern "C" int orvanta_hid_write_within(hid_device* device, const unsigned char* data,
                                        size_t length, int) {
    return hid_write(device, data, length);
}

extern "C" int orvanta_hid_finish_write(hid_device*, int) {
    return -1;
}

extern "C" void orvanta_hid_cancel_write(hid_device*) {}
