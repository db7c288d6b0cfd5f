#pragma once
// One simulated instrument of a known kind. Its flash and preset memory persist while it
// restarts between its running firmware and its bootloaders; in each mode exactly one
// VirtualDevice of it is on the bus.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/DeviceKind.h"
#include "sim/PresetMemory.h"
#include "sim/SimulationLog.h"
#include "sim/VirtualDevice.h"

namespace orvanta::sim {

class VirtualHidBus;

enum class InstrumentMode {
    Off,      // nothing on the bus
    Running,  // the instrument's firmware at the kind's ids (preset messages)
    HalfKay,  // PJRC's HalfKay bootloader at 0x16C0/0x0478
    Kboot,    // a KBOOT bootloader at the kind's ids
};

// How the instrument's KBOOT bootloader answers ReadMemory.
struct ReadBackFault {
    enum Kind { None, WrongData, Refused };
    Kind kind = None;
    uint32_t address = 0;  // WrongData: the byte that comes back changed
};

// The serial number made up for the n-th instrument of a kind (n from 1) that was given none:
// the kind's slug in upper case without '-', then n in four digits ("DYAD20001").
std::string madeUpSerial(const DeviceKind& kind, int n);

class SimulatedInstrument {
  public:
    // Every device of the instrument shows this serial number; empty: madeUpSerial(kind, 1).
    SimulatedInstrument(VirtualHidBus& bus, const DeviceKind& kind, std::string serial = {});
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    const DeviceKind& kind() const { return kind_; }
    const std::string& serial() const { return serial_; }
    // The USB port that every device of the instrument sits on.
    const std::string& port() const { return port_; }
    VirtualHidBus& bus() { return bus_; }

    // Puts the device of this mode on the bus at once, unplugging the previous one.
    void switchTo(InstrumentMode mode);
    // Restarts into mode once the host has closed the current device (a bootloader that
    // restarts after its last answer must not lose that answer). Devices call hostClosed()
    // from their onClosed().
    void restartWhenClosed(InstrumentMode mode);
    void hostClosed();
    // The reset button: the kind's bootloader (HalfKay where the kind has it, else KBOOT).
    void pressReset();
    // The reset button in two steps, as a real instrument takes it: it leaves the bus at
    // once, and its bootloader appears at finishReset (nothing happens then unless it left).
    void leaveForReset();
    void finishReset();

    InstrumentMode mode() const;
    // The device on the bus now; null when Off.
    std::shared_ptr<VirtualDevice> device() const;

    // The firmware flash: kind().flashSize bytes, 0xFF when erased.
    std::vector<uint8_t>& flash() { return flash_; }
    PresetMemory& presets() { return presets_; }

    // Kept across restarts, so that a bootloader started by the reset button has it too.
    void setReadBackFault(ReadBackFault fault);
    ReadBackFault readBackFault() const;
    // What the instrument's devices tell the simulation's owner; kept across restarts.
    SimulationLog& log() { return log_; }

  private:
    VirtualHidBus& bus_;
    const DeviceKind& kind_;
    const std::string serial_;
    const std::string port_;
    bool resetting_ = false;
    mutable std::recursive_mutex mutex_;
    InstrumentMode mode_ = InstrumentMode::Off;
    InstrumentMode pendingMode_ = InstrumentMode::Off;
    bool restartPending_ = false;
    std::shared_ptr<VirtualDevice> device_;
    std::vector<uint8_t> flash_;
    PresetMemory presets_;
    ReadBackFault readBackFault_;
    SimulationLog log_;
};

// The devices of each mode, one file each.
std::shared_ptr<VirtualDevice> makeRunningInstrument(SimulatedInstrument& instrument);
std::shared_ptr<VirtualDevice> makeHalfKayBootloader(SimulatedInstrument& instrument);
std::shared_ptr<VirtualDevice> makeKbootBootloader(SimulatedInstrument& instrument);

}  // namespace orvanta::sim
