#pragma once
// The tool's control FIFO: made at a path, read without blocking, line by line.
#include <string>
#include <vector>

namespace orvanta::sim::gadget {

class ControlFifo {
  public:
    ControlFifo() = default;
    ~ControlFifo();
    ControlFifo(const ControlFifo&) = delete;
    ControlFifo& operator=(const ControlFifo&) = delete;

    // Makes the FIFO where missing and opens it; false when it cannot (errno says why).
    bool open(const std::string& path);
    // To poll for readability; -1 before open.
    int fd() const { return fd_; }
    // The complete lines written since the last call, without their line ends.
    std::vector<std::string> lines();

  private:
    int fd_ = -1;
    int keepOpen_ = -1;
    std::string pending_;
};

}  // namespace orvanta::sim::gadget
