// hidraw, libusb and an installed hidapi on Windows: nothing to settle beyond hid_write.
#include "devices/HidapiPendingWrite.h"

extern "C" int orvanta_hid_settle_write(hid_device*, int) {
    return -1;
}
