# Writes an Intel HEX file of `size` data bytes from address 0 (16-byte records, an extended
# linear address record at each 64 KiB boundary) with a pattern that depends on `seed`; with
# `gap_from` and `gap_to` (multiples of 16) it leaves out the records in between.
#   awk -v size=N -v seed=S [-v gap_from=A -v gap_to=B] -f make-hex.awk > file.hex
function hexrecord(type, address, bytes, count,    sum, line, i) {
    sum = count + int(address / 256) + address % 256 + type
    line = sprintf(":%02X%04X%02X", count, address, type)
    for (i = 0; i < count; i++) {
        line = line sprintf("%02X", bytes[i])
        sum += bytes[i]
    }
    printf "%s%02X\r\n", line, (256 - sum % 256) % 256
}
BEGIN {
    for (address = 0; address < size; address += 16) {
        if (address % 65536 == 0 && address > 0) {
            upper[0] = int(address / 16777216) % 256
            upper[1] = int(address / 65536) % 256
            hexrecord(4, 0, upper, 2)
        }
        if (address >= gap_from && address < gap_to) {
            continue
        }
        count = size - address < 16 ? size - address : 16
        for (i = 0; i < count; i++) {
            a = address + i
            data[i] = (a * 7 + int(a / 251) * 13 + seed) % 256
        }
        hexrecord(0, address % 65536, data, count)
    }
    hexrecord(1, 0, data, 0)
}
