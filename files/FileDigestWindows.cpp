// SHA-256 by Windows' CNG (bcrypt).
#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <fstream>
#include <vector>

#include "files/FileDigest.h"
#include "files/Utf8Paths.h"

namespace orvanta::files {

std::optional<std::string> fileSha256(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        return std::nullopt;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::array<UCHAR, 32> digest{};
    bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    std::vector<char> buffer(65536);
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        ok = BCryptHashData(hash, reinterpret_cast<PUCHAR>(buffer.data()),
                            static_cast<ULONG>(in.gcount()), 0) == 0;
    }
    ok = ok && !in.bad() && BCryptFinishHash(hash, digest.data(), digest.size(), 0) == 0;
    if (hash != nullptr) {
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok) {
        return std::nullopt;
    }
    return digestText(digest);
}

}  // namespace orvanta::files
