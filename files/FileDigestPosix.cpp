// SHA-256 by Nettle.
#include <nettle/sha2.h>

#include <array>
#include <fstream>

#include "files/FileDigest.h"
#include "files/Utf8Paths.h"

namespace orvanta::files {

std::optional<std::string> fileSha256(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    sha256_ctx context;
    sha256_init(&context);
    std::array<char, 65536> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        sha256_update(&context, static_cast<std::size_t>(in.gcount()),
                      reinterpret_cast<const uint8_t*>(buffer.data()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digestText(digest);
}

}  // namespace orvanta::files
