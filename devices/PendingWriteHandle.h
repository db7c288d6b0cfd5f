#pragma once
// A handle whose writes wait on their caller's thread for at most their time-out and stay
// pending past it (hidapi's Windows backend as built here: overlapped writes): no thread of its
// own, no hand-off.
#include <memory>

#include "devices/HidBackend.h"
#include "devices/RawHidDevice.h"

namespace orvanta {

std::unique_ptr<HidHandle> makePendingWriteHandle(std::unique_ptr<RawHidDevice> device);

}  // namespace orvanta
