#pragma once
#include "devices/DeviceCatalogue.h"
#include "devices/DeviceKind.h"

namespace orvanta {

// The catalogue with the eight known kinds, registered in table order by member order.
struct KnownKinds {
    DeviceCatalogue catalogue;
    DeviceKind brio{catalogue, "Brio", 151, 0x1FC9, 0x815B, 7, 0x40000, 2048, 1024, "brio"};
    DeviceKind dyad1{catalogue, "Dyad 1", 152, 0x1FC9, 0x815C, 0, 0, 0, 0, "dyad"};
    DeviceKind kite{catalogue, "Kite", 153, 0x1FC9, 0x815A, 0, 0, 0, 0, "kite"};
    DeviceKind nimbus{catalogue, "Nimbus", 154, 0x16D0, 0x0DAF, 11, 0x40000, 2048, 1024, "nimbus"};
    DeviceKind dyad2{catalogue, "Dyad 2", 155, 0x16D0, 0x0E9E, 2, 0x1F000, 1024, 512, "dyad"};
    DeviceKind quill{catalogue, "Quill", 156, 0x16D0, 0x0EA1, 2, 0x40000, 2048, 1024, "quill"};
    DeviceKind loom{catalogue, "Loom", 157, 0x16D0, 0x0E9F, 2, 0x100000, 4096, 1024, "loom"};
    DeviceKind pike{catalogue, "Pike", 158, 0x16D0, 0x0EA0, 2, 0x100000, 4096, 1024, "pike"};
};

// Catalogue indexes of the kinds, for code that names one (front ends, simulations, tests).
enum KindIndex : uint32_t {
    kBrio = 0,
    kDyad1 = 1,
    kKite = 2,
    kNimbus = 3,
    kDyad2 = 4,
    kQuill = 5,
    kLoom = 6,
    kPike = 7,
};

}  // namespace orvanta
