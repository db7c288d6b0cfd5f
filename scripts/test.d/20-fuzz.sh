#!/usr/bin/env bash
# Fuzzes the Intel HEX loader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# for a bounded time (ORVANTA_FUZZ_SECONDS, default 60), on inputs of up to 2 MiB. Fails on any
# crash, leak, out-of-bounds access, broken invariant or difference from the plain reference
# reader; the failing input is kept in build/fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/build/fuzz"
seconds="${ORVANTA_FUZZ_SECONDS:-60}"
mkdir -p "$out/artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" \
  "$root/tests/fuzz/HexLoadFuzzer.cpp" "$root/tests/fuzz/ReferenceHexReader.cpp" \
  "$root/firmware/IntelHexReader.cpp" \
  "$root/firmware/FirmwareImage.cpp" "$root/files/PosixFileSystem.cpp" \
  "$root/files/FileDigestPosix.cpp" "$root/files/FileStampPosix.cpp" $(pkg-config --libs nettle) \
  -o "$out/hex_load_fuzzer"

# The fuzzer adds what it finds to the working corpus; the seeds in the repository stay as they are.
mkdir "$work/corpus"
cp "$root"/tests/fuzz/corpus/* "$work/corpus/"
cd "$work"
TMPDIR="$work" \
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$out/hex_load_fuzzer" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 \
  -max_len=2097152 -print_final_stats=1 \
  -artifact_prefix="$out/artifacts/" \
  "$work/corpus"
echo "hex fuzz: no faults in ${seconds} s"
