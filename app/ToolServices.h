#pragma once
// The process-wide objects below the window and the dispatcher, built in one place for every
// front end. The firmware image and its map take over 1 MiB: build this object in static
// storage or on the heap.
#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "devices/HidBackend.h"
#include "devices/InstrumentClaims.h"
#include "devices/InterruptFlag.h"
#include "devices/Pause.h"
#include "firmware/FirmwareImage.h"
#include "firmware/FlashDriver.h"
#include "firmware/HalfKayProtocol.h"
#include "firmware/HalfKayWriter.h"
#include "firmware/IntelHexReader.h"
#include "firmware/KbootClient.h"
#include "firmware/KbootProtocol.h"
#include "firmware/KindBootloaders.h"
#include "presets/PresetTransfer.h"

namespace orvanta {

struct ToolServices {
    ToolServices(const DeviceCatalogue& catalogue, HidBackend& backend, Pause& pause)
        : claims(backend, pause),
          link(backend),
          hexReader(image),
          kboot(link, hexReader, image, catalogue),
          halfKay(link, hexReader, image, catalogue, pause),
          halfKayProtocol(halfKay, link, catalogue),
          kbootProtocol(kboot, link),
          bootloaders(catalogue, link, halfKayProtocol, kbootProtocol),
          flashDriver(catalogue, hexReader, bootloaders),
          presetTransfer(link, catalogue),
          hidBackend(backend) {}
    ToolServices(const ToolServices&) = delete;
    ToolServices& operator=(const ToolServices&) = delete;

    // The saves and firmware writes end early, cleanly, once flag is set.
    void watchInterrupts(const InterruptFlag& flag) {
        kboot.watchInterrupts(flag);
        halfKay.watchInterrupts(flag);
        presetTransfer.watchInterrupts(flag);
    }

    // Held by each operation on an instrument, released when it ends; built first so that it
    // is let go last.
    InstrumentClaims claims;
    DeviceLink link;
    FirmwareImage image;
    IntelHexReader hexReader;
    KbootClient kboot;
    HalfKayWriter halfKay;
    HalfKayProtocol halfKayProtocol;
    KbootProtocol kbootProtocol;
    // The one rule for the selected instrument's bootloader, for "Update" and the bench.
    KindBootloaders bootloaders;
    FlashDriver flashDriver;
    PresetTransfer presetTransfer;
    // What the link reaches the devices through, for a search that asks why one is not opened.
    HidBackend& hidBackend;
};

}  // namespace orvanta
