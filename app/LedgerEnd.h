#pragma once
// Where a ledger's text stands at its end, read piece by piece as the file grows, and what a
// writer puts before its row so that the row starts a record of its own: a crash can leave
// the file ending in the middle of a row, or of its header. Pure text; one thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta {

class LedgerEnd {
  public:
    // Takes the next bytes of the file, in order.
    void read(std::string_view bytes);
    // How many bytes were read: where the next piece starts.
    uint64_t offset() const { return offset_; }
    // The rest of the header where the file holds no more than the start of it; else a closing
    // quote where a cut row ends inside a quoted value, and the line end it lacks.
    std::string lead() const;

  private:
    uint64_t offset_ = 0;
    // Every quote of a well-formed record opens, closes or doubles one, so an odd count since
    // the start of the file means a quoted value is open.
    bool insideQuotes_ = false;
    char last_ = '\n';
    std::string start_;  // the first bytes, as many as the header has
};

}  // namespace orvanta
