#!/usr/bin/env python3
"""Reader of the calibration-constant store's files, written from the file layout
alone: bank files (data, 4-byte service tag, 4-byte checksum), statistics files
(16 bytes per scalar constant) and the EEPROM image of the two service banks.

  cal_store_check.py banks DIR         every file bank's size and checksum
  cal_store_check.py eeprom IMAGE      both service images' checksums
  cal_store_check.py flip FILE OFFSET  inverts one byte
  cal_store_check.py oldbank FILE V    an old-layout channel file, first gain V
"""
import os
import struct
import sys

# Per bank: (16-bit count, 32-bit count, block bytes); the files hold the data in
# id order: unsigned and signed 16-bit values, then 32-bit integers and floats,
# then blocks.
BANKS = {
    0: (0, 0, 236), 1: (0, 0, 236), 2: (0, 0, 236), 3: (0, 0, 236),
    4: (60, 39, 0), 5: (0, 0, 236), 6: (0, 0, 236), 7: (0, 0, 236), 8: (0, 0, 236),
    9: (0, 72, 0), 10: (152, 53, 0), 11: (152, 52, 0), 12: (2, 1, 256),
    13: (152, 54, 0), 14: (152, 53, 0), 15: (0, 7, 0), 16: (16, 20, 0), 17: (1, 15, 0),
}


def widths(bank):
    shorts, longs, block = BANKS[bank]
    return [2] * shorts + [4] * longs + ([block] if block else [])


def chksum(c, data):
    for b in data:
        c = ((c << 1) ^ 0x04C11DB7) if c & 0x80000000 else (c << 1)
        c = (c & 0xFFFFFFFF) ^ b
    return c


def bank_sum(data, ws):
    total, at = 0x42, 0
    for w in ws:
        total = (total + chksum(total, data[at:at + w])) & 0xFFFFFFFF
        at += w
    return total


def find(directory, name):
    for entry in os.listdir(directory):
        if entry.lower() == name.lower():
            return os.path.join(directory, entry)
    return None


def banks(directory):
    bad = 0
    for bank in sorted(BANKS):
        if bank in (4, 17):
            continue
        ws = widths(bank)
        path = find(directory, str(bank))
        if path is None:
            print(f"bank {bank}: no file")
            bad += 1
            continue
        data = open(path, "rb").read()
        size = sum(ws)
        if len(data) != size + 8:
            print(f"bank {bank}: {len(data)} bytes, not {size + 8}")
            bad += 1
            continue
        stored = struct.unpack(">I", data[size + 4:size + 8])[0]
        if stored != bank_sum(data, ws):
            print(f"bank {bank}: checksum {stored:#x} is not {bank_sum(data, ws):#x}")
            bad += 1
        stat = find(directory, f"{bank}.stat")
        scalars = sum(1 for w in ws if w in (2, 4))
        if stat is None or os.path.getsize(stat) != 16 * scalars:
            print(f"bank {bank}: statistics file missing or not {16 * scalars} bytes")
            bad += 1
    print("banks ok" if bad == 0 else f"{bad} bad banks")
    return bad == 0


def eeprom(path):
    image = open(path, "rb").read()
    ok = True
    at = 0
    for bank in (4, 17):
        ws = widths(bank)
        size = sum(ws)
        data = image[at:at + size]
        stored = struct.unpack(">I", image[at + size:at + size + 4])[0]
        if stored != bank_sum(data, ws):
            print(f"service bank {bank}: checksum {stored:#x} is not {bank_sum(data, ws):#x}")
            ok = False
        at += size + 4
    print("eeprom ok" if ok else "eeprom bad")
    return ok


def flip(path, offset):
    data = bytearray(open(path, "rb").read())
    data[offset] ^= 0xFF
    open(path, "wb").write(bytes(data))
    return True


def oldbank(path, value):
    # 45 float rows of one channel, 13 HF words, the inversion balance.
    floats = [value] + [float("nan")] * 44
    data = b"".join(struct.pack(">f", f) for f in floats)
    data += b"".join(struct.pack(">H", 2048) for _ in range(13)) + struct.pack(">H", 2048)
    open(path, "wb").write(data)
    return True


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "banks":
        ok = banks(sys.argv[2])
    elif what == "eeprom":
        ok = eeprom(sys.argv[2])
    elif what == "flip":
        ok = flip(sys.argv[2], int(sys.argv[3]))
    else:
        ok = oldbank(sys.argv[2], float(sys.argv[3]))
    sys.exit(0 if ok else 1)
