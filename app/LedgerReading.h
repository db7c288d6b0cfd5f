#pragma once
// A ledger's text read back into rows, for --skip-done: which instruments are done already.
// Pure text; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/LedgerRow.h"

namespace orvanta {

struct LedgerContents {
    std::vector<LedgerRow> rows;
    // Records that are no whole row: one cut by a crash and ended by the next writer.
    std::size_t damagedRows = 0;
    // Why the text is no ledger this tool reads (none of the rest then counts); nothing when it
    // is one.
    std::optional<std::string> problem;
};

// Reads a ledger's text. An empty text, or one that holds only the start of the header, is an
// empty ledger; a last record without its line end (cut by a crash) is left out.
LedgerContents parseLedger(std::string_view text);

// Whether the instrument with this serial has a success row of this command with this file
// (by its SHA-256, in either case). Never for an empty serial: it names no instrument.
bool alreadyDone(const std::vector<LedgerRow>& rows, std::string_view command,
                 std::string_view serial, std::string_view sha256);

}  // namespace orvanta
