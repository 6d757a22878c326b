#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Reads a ZIP archive with Python's zipfile and by walking its records by hand, and prints
what the tests check as one JSON object. With a second argument, extracts the entries there."""
import json
import struct
import sys
import zipfile

LOCAL, CENTRAL, END = 0x04034B50, 0x02014B50, 0x06054B50
ZIP64_END, ZIP64_LOCATOR, DESCRIPTOR = 0x06064B50, 0x07064B50, 0x08074B50


def walk(raw):
    """Local headers and data in order, then the central directory, then the end record."""
    records, at = [], 0
    while struct.unpack_from("<I", raw, at)[0] == LOCAL:
        (_, needed, flags, method, time, date, crc, csize, size, nlen, xlen) = struct.unpack_from(
            "<IHHHHHIIIHH", raw, at)
        name = raw[at + 30:at + 30 + nlen]
        records.append({"offset": at, "needed": needed, "flags": flags, "method": method,
                        "dos": (date << 16) | time, "crc": crc, "csize": csize, "size": size,
                        "name": name.decode("utf-8" if flags & 0x800 else "cp437"), "extraLength": xlen})
        at += 30 + nlen + xlen + csize
    central_start, central = at, []
    while struct.unpack_from("<I", raw, at)[0] == CENTRAL:
        (_, made, needed, flags, method, time, date, crc, csize, size, nlen, xlen, clen, disk, iattr,
         eattr, offset) = struct.unpack_from("<IHHHHHHIIIHHHHHII", raw, at)
        central.append({"made": made, "needed": needed, "flags": flags, "method": method,
                        "dos": (date << 16) | time, "crc": crc, "csize": csize, "size": size,
                        "extraLength": xlen, "commentLength": clen, "disk": disk,
                        "internal": iattr, "external": eattr, "offset": offset,
                        "name": raw[at + 46:at + 46 + nlen].decode("utf-8" if flags & 0x800 else "cp437")})
        at += 46 + nlen + xlen + clen
    end = {}
    if struct.unpack_from("<I", raw, at)[0] == END:
        (_, disk, cd_disk, here, total, cd_size, cd_offset, clen) = struct.unpack_from("<IHHHHIIH", raw, at)
        end = {"disk": disk, "cdDisk": cd_disk, "entriesHere": here, "entries": total,
               "cdSize": cd_size, "cdOffset": cd_offset, "commentLength": clen,
               "cdStartMatches": cd_offset == central_start, "endsFile": at + 22 == len(raw)}
    markers = [m for m in (ZIP64_END, ZIP64_LOCATOR, DESCRIPTOR) if struct.pack("<I", m) in raw[central_start:]]
    return records, central, end, markers


def main():
    path = sys.argv[1]
    raw = open(path, "rb").read()
    records, central, end, markers = walk(raw)
    with zipfile.ZipFile(path) as archive:
        bad = archive.testzip()
        infos = [{"name": i.filename, "method": i.compress_type, "size": i.file_size,
                  "csize": i.compress_size, "crc": i.CRC, "flags": i.flag_bits,
                  "createVersion": i.create_version, "createSystem": i.create_system,
                  "extractVersion": i.extract_version, "extra": len(i.extra), "comment": len(i.comment),
                  "dateTime": list(i.date_time)} for i in archive.infolist()]
        if len(sys.argv) > 2:
            archive.extractall(sys.argv[2])
        comment = len(archive.comment)
    print(json.dumps({"testzip": bad, "entries": infos, "local": records, "central": central, "end": end,
                      "zip64OrDescriptorMarkers": len(markers), "archiveComment": comment}))


main()
