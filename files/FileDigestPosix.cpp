// SHA-256 by Nettle.
#include <nettle/sha2.h>

#include <array>
#include <memory>

#include "files/FileDigest.h"
#include "files/FileSystem.h"

namespace orvanta::files {

// The hash takes the file in pieces of up to 65536 bytes, so memory use does not grow with its
// size.
std::optional<std::string> fileSha256Hex(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(openRegularFile(path.c_str()),
                                                             &std::fclose);
    if (!in) {
        return std::nullopt;
    }
    sha256_ctx context;
    sha256_init(&context);
    std::array<uint8_t, 65536> buffer;
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        sha256_update(&context, got, buffer.data());
    }
    // fread returns 0 both at the end and on an error, so without this check the digest of a
    // partly read file would pass for the whole file's.
    if (std::ferror(in.get()) != 0) {
        return std::nullopt;
    }
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digestText(digest);
}

// No file is read, so there is no read failure to report and no optional.
std::string bytesSha256Hex(std::span<const uint8_t> bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytes.data());
    std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digestText(digest);
}

}  // namespace orvanta::files
