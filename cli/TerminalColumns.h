#pragma once
// How wide the text bar may be.

namespace orvanta::cli {

// The columns of the terminal on fd; else $COLUMNS; else 80.
int terminalColumns(int fd);

}  // namespace orvanta::cli
