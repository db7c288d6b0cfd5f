// SHA-256 by Windows' CNG (bcrypt).
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "files/FileDigest.h"
#include "files/FileSystem.h"

namespace orvanta::files {

std::optional<std::string> fileSha256Hex(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(openRegularFile(path.c_str()),
                                                             &std::fclose);
    if (!in) {
        return std::nullopt;
    }
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        return std::nullopt;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::array<UCHAR, 32> digest{};
    // With no object buffer given (null, 0), CNG allocates the hash object itself and
    // BCryptDestroyHash frees it. Zero is the success status of these calls, and ok carries the
    // first failure past the later steps to the clean-up below.
    bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    std::vector<UCHAR> buffer(65536);
    std::size_t got = 0;
    while (ok && (got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        ok = BCryptHashData(hash, buffer.data(), static_cast<ULONG>(got), 0) == 0;
    }
    // The digest is finished only when every piece was hashed and the read stopped at the end of
    // the file, not on an error; fread returns 0 for both.
    ok = ok && std::ferror(in.get()) == 0 &&
         BCryptFinishHash(hash, digest.data(), digest.size(), 0) == 0;
    // Null when no hash was created. The hash goes before the provider it was created from.
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) {
        return std::nullopt;
    }
    return digestText(digest);
}

std::string bytesSha256Hex(std::span<const uint8_t> bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    std::array<UCHAR, 32> digest{};
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0) {
        // BCryptHash hashes one buffer whole; ULONG lengths, so in pieces for large ones.
        BCRYPT_HASH_HANDLE hash = nullptr;
        bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
        // A piece of at most 2^30 bytes fits the 32-bit ULONG: 2.5 GiB goes in as 1 GiB, 1 GiB and
        // 0.5 GiB. Empty input skips the loop and gives the digest of no bytes.
        for (std::size_t at = 0; ok && at < bytes.size(); at += 1u << 30) {
            const std::size_t length = std::min<std::size_t>(bytes.size() - at, 1u << 30);
            ok = BCryptHashData(hash, const_cast<PUCHAR>(bytes.data() + at),
                                static_cast<ULONG>(length), 0) == 0;
        }
        if (ok) {
            BCryptFinishHash(hash, digest.data(), digest.size(), 0);
        }
        if (hash != nullptr) {
            BCryptDestroyHash(hash);
        }
        BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    return digestText(digest);
}

}  // namespace orvanta::files
