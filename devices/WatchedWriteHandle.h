#pragma once
// A handle that writes on its caller's thread, bounded by the backend's WriteWatchdog (POSIX).
#include <memory>

#include "devices/HidBackend.h"
#include "devices/RawHidDevice.h"
#include "devices/WriteWatchdog.h"

namespace orvanta {

std::unique_ptr<HidHandle> makeWatchedWriteHandle(std::unique_ptr<RawHidDevice> device,
                                                  std::shared_ptr<WriteWatchdog> watchdog);

}  // namespace orvanta
