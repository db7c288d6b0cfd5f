#pragma once

namespace orvanta {

// What follows the write of an image. The default is the whole update: no read-back, then the
// instrument leaves its bootloader.
struct WriteSteps {
    bool verify = false;
    bool reset = true;
};

}  // namespace orvanta
