#pragma once
// The command line's name for the files layer's SHA-256 of a file.
#include "files/FileDigest.h"

namespace orvanta::cli {

using files::digestText;
using files::fileSha256;

}  // namespace orvanta::cli
