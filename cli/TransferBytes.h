#pragma once
// The bytes a transfer really moved, counted on the wire for the text bar: firmware data sent
// (KBOOT data frames, HalfKay blocks, preset messages) and data received (KBOOT read-back
// reports, preset messages). Sits between the run's recorder and the trace, passing every
// step on.
#include <cstdint>
#include <functional>

#include "devices/LinkObserver.h"

namespace orvanta::cli {

class TransferBytes final : public LinkObserver {
  public:
    // next: also sees every step; may be null.
    explicit TransferBytes(LinkObserver* next) : next_(next) {}

    // From now on counting starts again from 0.
    void restart() {
        sent_ = 0;
        received_ = 0;
        readBack_ = 0;
    }
    long sent() const { return sent_; }
    long received() const { return received_; }
    // Of the received bytes, those that came back in KBOOT data reports (a read-back).
    long readBack() const { return readBack_; }
    // Called after each read-back report: the bar has no other news while it runs.
    void onReadBack(std::function<void()> observer) { onReadBack_ = std::move(observer); }

    void probed(uint16_t vendorId, uint16_t productId, bool found) override;
    void opened(uint16_t vendorId, uint16_t productId, bool ok) override;
    void openedPath(const std::string& path, bool ok) override;
    void closed() override;
    void wrote(std::span<const uint8_t> report, int result) override;
    void read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) override;
    void enumerated(uint16_t vendorId, uint16_t productId,
                    const std::vector<HidDeviceInfo>& devices) override;

  private:
    LinkObserver* next_;
    long sent_ = 0;
    long received_ = 0;
    long readBack_ = 0;
    std::function<void()> onReadBack_;
};

}  // namespace orvanta::cli
