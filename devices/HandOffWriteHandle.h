#pragma once
// A handle whose writes each run on a writer thread of its own while the caller waits at most
// its time-out: for a library whose write may block past any time-out and cannot be
// interrupted otherwise (hidapi's Windows backend: see HandOffWriteHandle.cpp).
#include <memory>

#include "devices/HidBackend.h"
#include "devices/RawHidDevice.h"

namespace orvanta {

std::unique_ptr<HidHandle> makeHandOffWriteHandle(std::unique_ptr<RawHidDevice> device);

}  // namespace orvanta
