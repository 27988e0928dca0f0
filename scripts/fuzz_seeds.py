#!/usr/bin/env python3
"""Writes whole valid inputs for the network and payload fuzz targets: fuzz_seeds.py <folder>."""
import os
import struct
import sys

DISCOVERY_ID = 1


def gvcp_ack(status, ack, req_id, payload):
    return struct.pack(">HHHH", status, ack, len(payload), req_id) + payload


def discovery_ack():
    body = bytearray(256 - 8)
    body[0:4] = struct.pack(">HH", 2, 1)  # spec version
    body[10:16] = bytes([0x00, 0x0A, 0x11, 0x22, 0x33, 0x44])  # MAC at 18..23 of the datagram
    body[36:40] = bytes([192, 168, 7, 20])
    body[52:56] = bytes([255, 255, 255, 0])
    body[68:72] = bytes([192, 168, 7, 1])
    body[72:104] = b"Lyx".ljust(32, b"\0")
    body[104:136] = b"Model-A".ljust(32, b"\0")
    body[136:168] = b"1.0.0".ljust(32, b"\0")
    body[216:232] = b"S1".ljust(16, b"\0")
    body[232:248] = b"cam".ljust(16, b"\0")
    return gvcp_ack(0, 0x0003, DISCOVERY_ID, bytes(body))


def gvcp_seeds():
    event = struct.pack(">HHHH", 0x4201, 0x00C0, 16, 5) + struct.pack(">HHHHQ", 0, 0x9000, 0, 3, 123456789)
    event_data = struct.pack(">HHHH", 0x4201, 0x00C2, 20, 6) + struct.pack(">HHHHQ", 20, 0x9001, 0, 4, 1) + b"DATA"
    return {
        "discovery_ack": discovery_ack(),
        "ccp_answer": gvcp_ack(0, 0x0081, DISCOVERY_ID, struct.pack(">I", 0)),
        "ccp_denied": gvcp_ack(0x8006, 0x0081, DISCOVERY_ID, b""),
        "readreg_ack": gvcp_ack(0, 0x0081, 17, struct.pack(">III", 1, 2, 3)),
        "writereg_ack": gvcp_ack(0, 0x0083, 18, struct.pack(">HH", 0, 2)),
        "readmem_ack": gvcp_ack(0, 0x0085, 19, struct.pack(">I", 0x200) + b"Local:cam.zip;10000;400".ljust(64, b"\0")),
        "pending_ack": gvcp_ack(0, 0x0089, 20, struct.pack(">HH", 0, 500)),
        "event": event,
        "event_data": event_data,
    }


def gvsp_packet(block, fmt, packet_id, payload):
    return struct.pack(">HH", 0, block) + bytes([fmt]) + packet_id.to_bytes(3, "big") + payload


def framed(packets, packet_byte=25, settings=0):
    out = bytearray([packet_byte, settings])
    for p in packets:
        out += struct.pack(">H", len(p)) + p
    return bytes(out)


def gvsp_frame(block, width=10, height=100, data=100, packets=10):
    leader = bytearray(36)
    leader[2:4] = struct.pack(">H", 1)
    leader[12:24] = struct.pack(">III", 0x01080001, width, height)
    out = [gvsp_packet(block, 1, 0, bytes(leader))]
    out += [gvsp_packet(block, 3, k, bytes([k]) * data) for k in range(1, packets + 1)]
    out.append(gvsp_packet(block, 2, packets + 1, struct.pack(">II", 1, height)))
    return out


def gvsp_seeds():
    two = gvsp_frame(1) + gvsp_frame(2)
    lost = gvsp_frame(3)
    del lost[4]  # one payload packet missing: the resend path
    return {
        "one_frame": framed(gvsp_frame(1)),
        "two_frames": framed(two),
        "lost_packet": framed(lost),
        "short_last": framed(gvsp_frame(4, height=95, packets=10)[:-2] + [gvsp_packet(4, 3, 10, b"\x0a" * 50),
                                                                            gvsp_packet(4, 2, 11, struct.pack(">II", 1, 95))]),
    }


def chunks(settings, parts):
    out = bytearray(settings)
    for part in parts:
        out += struct.pack("<H", len(part)) + part
    return bytes(out)


def descriptor(frame, last):
    d = bytearray(24)
    d[0:4] = bytes([0x12, 0x34, 0x00, 0x01])
    d[4:12] = struct.pack(">Q", 7)
    d[12:16] = struct.pack(">I", frame)
    d[16] = 1 if last else 0
    return bytes(d)


def lp3d_seeds():
    points24 = b"".join(bytes([0x10, k, 0x20, k]) for k in range(64))
    points16 = b"".join(struct.pack(">H", 0x8000 + k) for k in range(64))
    return {
        # settings: mode 10 + s0 % 5, depth type s1 % 4, scaler s2 * 1024
        "mode11": chunks(bytes([1, 2, 2]), [descriptor(1, True), points24, b""]),
        "mode12_24bit": chunks(bytes([2, 2, 1]), [descriptor(2, False), points24, b""]),
        "mode13_16bit": chunks(bytes([3, 1, 4]), [descriptor(3, True), points16, b""]),
    }


def sl3d_seeds():
    seeds = {}
    for plane_type in (1, 2, 3):
        header = bytearray(256)
        header[0:4] = bytes([1, plane_type, 2, 3])
        header[4:24] = struct.pack("<IIIIHH", 64, 8, 8, 1, 16, 16)
        header[24:88] = struct.pack("<8d", 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0)
        header[88] = 1
        header[89:97] = b"plane\0\0\0"
        plane = bytes(header) + bytes(range(64))
        desc = bytearray(24)
        desc[0:9] = struct.pack(">HHI", 1, 2, 3) + b"\x01"
        desc[9:16] = b"SL3D\0\0\0"
        seeds["plane%d" % plane_type] = chunks(bytes([plane_type]), [bytes(desc), plane, plane])
    return seeds


def access_seeds():
    seeds = {}
    for name, pixel in (("mono8", 0x01080001), ("mono16", 0x01100007), ("rgb8", 0x02180014), ("bayer", 0x0108000B)):
        settings = struct.pack("<I", pixel) + bytes([8, 8, 1, 0x55])
        seeds[name] = chunks(settings, [struct.pack("<I", 1) * 4, bytes(range(32)), b""])
    return seeds


def filter_record(op, body=b""):
    return bytes([op]) + struct.pack(">H", len(body)) + body


def filter_frame(block, skip=(), payload=644, per_packet=128):
    leader = bytearray(36)
    leader[2:4] = struct.pack(">H", 1)
    leader[12:24] = struct.pack(">III", 0x01080001, payload, 1)
    out = [filter_record(0, gvsp_packet(block, 1, 0, bytes(leader)))]
    packets = (payload + per_packet - 1) // per_packet
    for k in range(1, packets + 1):
        if k not in skip:
            size = min(per_packet, payload - (k - 1) * per_packet)
            out.append(filter_record(k % 5, gvsp_packet(block, 3, k, bytes((block + k + i) & 0xFF for i in range(size)))))
    out.append(filter_record(0, gvsp_packet(block, 2, packets + 1, bytes(8))))
    return out


def filter_seeds():
    # settings: 128-byte packets (36 + 8 * 16), 644-byte payloads (1 + 10 * 64 + 10 % 7), two buffers
    settings = bytes([16, 10, 1])
    timer, take, turn = filter_record(5), filter_record(6), filter_record(7)
    whole = filter_frame(1) + [turn, take] + filter_frame(2) + [turn, take]
    gap = filter_frame(1, skip=(3,)) + [turn] + [timer] * 6 + [filter_record(1, gvsp_packet(1, 3, 3, bytes(128)))] + [take]
    late = filter_frame(5) + filter_frame(4) + [filter_record(0x7D)] * 4 + [take, take]
    return {
        "whole_frames": settings + b"".join(whole),
        "gap_and_resend": settings + b"".join(gap),
        "late_block_and_overdue": settings + b"".join(late),
    }


def client_seeds():
    # operations: selector k as 2 k (GetVer 0 ... Grab 7, ShmStart 10, ShmEnd 11), 24 the memory, 25 a datagram,
    # 26 and up the timer
    def call(k, body=b""):
        return filter_record(2 * k, body)

    payload, per_packet = 644, 128
    buffers = b""
    for n in range(2):
        address = 0x7F0000000000 + n * 0x100000
        buffers += call(10, struct.pack("<QQ", 1, 512 + payload)) + filter_record(24, b"\0")
        buffers += call(11, struct.pack("<QQ", 1, address))
    param = struct.pack("<IIIIII", 0, 0, 0x0200000A, 0, 0, 0) + struct.pack("<QII", payload, 36 + per_packet, 1000)
    param += struct.pack("<IIIIIIIIII", 0, 0, 0xFFFFFFFF, 2, 20, 5, 1, 40, 200, 1)
    frame = b""
    for record in filter_frame(1):
        frame += bytes([25]) + record[1:]
    take = call(7) + call(3, struct.pack("<Q", 0x7F0000000000))
    session = buffers + call(1, param) + frame + take + filter_record(30) + call(5) + call(6, struct.pack("<I", 50))
    return {
        "root_session": bytes([0]) + session + call(2),
        "member_session": bytes([1]) + session + call(9, struct.pack("<I", 6)) + call(2),
    }


TARGETS = {
    "fuzz_filter_packets": filter_seeds,
    "fuzz_filter_client": client_seeds,
    "fuzz_gvcp_ack": gvcp_seeds,
    "fuzz_gvsp_assembly": gvsp_seeds,
    "fuzz_payload_lp3d": lp3d_seeds,
    "fuzz_payload_sl3d": sl3d_seeds,
    "fuzz_payload_access": access_seeds,
}


def main():
    root = sys.argv[1]
    for target, make in TARGETS.items():
        folder = os.path.join(root, target + "_seeds")
        os.makedirs(folder, exist_ok=True)
        for name, data in make().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
