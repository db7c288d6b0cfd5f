#pragma once
// What a simulated device tells the owner of the simulation and no host would see, such as a
// frame it would not execute. Kept for tests to read, and passed on to a sink (the bridges print
// it on standard error) when one is set.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace orvanta::sim {

class SimulationLog {
  public:
    using Sink = std::function<void(const std::string& line)>;
    // A long simulation keeps only its latest lines.
    static constexpr std::size_t kKeptLines = 100;

    // Receives every later line, on the thread that notes it. Any thread.
    void setSink(Sink sink);
    void note(std::string line);
    // The kept lines, oldest first.
    std::vector<std::string> lines() const;

  private:
    mutable std::mutex mutex_;
    Sink sink_;
    std::deque<std::string> lines_;
};

}  // namespace orvanta::sim
