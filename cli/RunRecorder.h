#pragma once
// What one run showed and did, for its final report: the status texts in order, and whether a
// report reached the instrument once a transfer had begun (its memory may have changed). Sits
// on the device link as its observer and passes every step on to a trace, when there is one.
#include <string>
#include <vector>

#include "app/HandlerOutcome.h"
#include "devices/LinkObserver.h"

namespace orvanta::cli {

class RunRecorder final : public LinkObserver {
  public:
    // trace: also sees every step; may be null.
    explicit RunRecorder(LinkObserver* trace) : trace_(trace) {}

    // Every status text the handlers set, in order; empty texts are kept out of statuses().
    void status(const std::string& text);
    const std::vector<std::string>& statuses() const { return statuses_; }
    const std::string& finalStatus() const { return final_; }
    // A transfer that may change the instrument has begun: its writes count from now on.
    void transferStarted(TransferKind kind);
    // A write succeeded once such a transfer had begun.
    bool wroteDuringTransfer() const { return wroteDuringTransfer_; }
    // How many writes succeeded from then on.
    long writesDuringTransfer() const { return writesDuringTransfer_; }

    void probed(uint16_t vendorId, uint16_t productId, bool found) override;
    void opened(uint16_t vendorId, uint16_t productId, bool ok) override;
    void openedPath(const std::string& path, bool ok) override;
    void closed() override;
    void wrote(std::span<const uint8_t> report, int result) override;
    void read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) override;
    void enumerated(uint16_t vendorId, uint16_t productId,
                    const std::vector<HidDeviceInfo>& devices) override;

  private:
    LinkObserver* trace_;
    std::vector<std::string> statuses_;
    std::string final_;
    bool inTransfer_ = false;
    bool wroteDuringTransfer_ = false;
    long writesDuringTransfer_ = 0;
};

}  // namespace orvanta::cli
