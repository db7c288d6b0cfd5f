#pragma once
// An output stream that hands each whole line to a function: a run's lines for standard error,
// shown among those of other instruments.
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace orvanta::cli {

class LineSink final : private std::streambuf, public std::ostream {
  public:
    explicit LineSink(std::function<void(const std::string&)> takeLine)
        : std::ostream(static_cast<std::streambuf*>(this)), takeLine_(std::move(takeLine)) {}
    // A last line without its end is handed over too.
    ~LineSink() override {
        if (!pending_.empty()) {
            takeLine_(pending_);
        }
    }

  private:
    using Buffer = std::streambuf;
    Buffer::int_type overflow(Buffer::int_type c) override {
        if (Buffer::traits_type::eq_int_type(c, Buffer::traits_type::eof())) {
            return Buffer::traits_type::not_eof(c);
        }
        if (Buffer::traits_type::to_char_type(c) == '\n') {
            takeLine_(pending_);
            pending_.clear();
        } else {
            pending_ += Buffer::traits_type::to_char_type(c);
        }
        return c;
    }

    std::function<void(const std::string&)> takeLine_;
    std::string pending_;
};

}  // namespace orvanta::cli
