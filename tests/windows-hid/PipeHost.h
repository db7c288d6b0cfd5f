#pragma once
// The host side of the test-side hid.dll: serves the devices of a virtual bus as named pipes,
// so that hidapi's Windows backend in an unchanged orvanta-cli.exe finds, opens, writes and
// reads them as it would USB HID devices. A pipe write of the program completes once the
// device has taken the report (the pipes have no inbound buffer), as a HID write does.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/VirtualHidBus.h"
#include "tests/windows-hid/ShimPipes.h"

namespace orvanta::testing {

class PipeHost {
  public:
    // Opens devices through backend (the simulation's, so that it sees which one the program
    // works with); tag names the pipes (ORVANTA_HID_PIPES in the program's environment). A
    // device is served on its simulated port ("1-2"), or on the one ports gives for that.
    PipeHost(sim::VirtualHidBus& bus, HidBackend& backend, std::wstring tag,
             std::map<std::string, std::string> ports = {});
    ~PipeHost();
    PipeHost(const PipeHost&) = delete;
    PipeHost& operator=(const PipeHost&) = delete;

    // How many reports the devices with this output report length have taken.
    int reportsTaken(std::size_t outputLength) const;

  private:
    struct Served;

    void watchBus();
    void syncWithBus();
    void serveControl(HANDLE instance);
    void listen(std::shared_ptr<Served> served, HANDLE instance);
    void serveConnection(std::shared_ptr<Served> served, HANDLE pipe);
    OrvantaHidList list() const;

    sim::VirtualHidBus& bus_;
    HidBackend& backend_;
    const std::wstring tag_;
    const std::map<std::string, std::string> ports_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Served>> served_;
    std::vector<std::thread> threads_;
    int nextNumber_ = 0;
    std::thread watcher_;
    std::thread control_;
};

}  // namespace orvanta::testing
