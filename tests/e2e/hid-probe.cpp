// hid-probe VID:PID...: opens each device with hidapi's hid_open (an enumeration each, first
// match, no serial number) and prints "VID:PID present" or "VID:PID absent"; exit status 0 when
// all are present.
#include <hidapi.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int absent = 0;
    for (int i = 1; i < argc; ++i) {
        unsigned vendor = 0;
        unsigned product = 0;
        if (std::sscanf(argv[i], "%x:%x", &vendor, &product) != 2) {
            std::fprintf(stderr, "hid-probe: '%s' is not VID:PID\n", argv[i]);
            return 2;
        }
        hid_device* device = hid_open(static_cast<unsigned short>(vendor),
                                      static_cast<unsigned short>(product), nullptr);
        std::printf("%04x:%04x %s\n", vendor, product, device ? "present" : "absent");
        if (device) {
            hid_close(device);
        } else {
            ++absent;
        }
    }
    hid_exit();
    return absent == 0 ? 0 : 1;
}
