#!/usr/bin/python3
"""Writes the benchmark's exchange folder: about 1 GB in files of 10 kB to 200 MB, of three
kinds: text (CAD exports, lists), binary (meshes, part files: partly compressible) and
incompressible (pictures, archives). Deterministic, so runs compare.

usage: make_folder.py FOLDER
"""
import os
import random
import sys

MB = 1 << 20
rng = random.Random(20251217)


def text_block(size):
    words = ["Bracket", "Housing", "Shaft", "Screw", "M8x20", "DIN912", "Steel", "1.4301",
             "CATPart", "CATProduct", "Revision", "Gehaeuse", "Flansch", "Nut", "Washer",
             "0.000", "12.500", "-3.250", "Material", "Weight", "kg", "mm", "Layer", "Sketch"]
    lines, total = [], 0
    while total < size:
        n = rng.randint(4, 14)
        line = ";".join(rng.choice(words) if rng.random() < 0.7 else
                        "%.3f" % rng.uniform(-1000, 1000) for _ in range(n)) + "\r\n"
        lines.append(line)
        total += len(line)
    return "".join(lines).encode()[:size]


def binary_block(size):
    # Float triples on a grid with noise (a mesh), zero padding and counters: compresses some.
    out = bytearray()
    while len(out) < size:
        kind = rng.random()
        if kind < 0.5:
            base = rng.randint(0, 1 << 16)
            for i in range(256):
                out += (base + i * 12).to_bytes(4, "little")
                out += rng.getrandbits(16).to_bytes(2, "little") + b"\x00\x00"
        elif kind < 0.8:
            out += bytes(rng.randint(64, 2048))
        else:
            out += rng.getrandbits(8 * 1024).to_bytes(1024, "little")
    return bytes(out[:size])


def write(path, block, size):
    # Big files are made of the seed block, each copy rotated, so no two copies are alike.
    with open(path, "wb") as out:
        written = 0
        while written < size:
            cut = rng.randrange(len(block))
            piece = block[cut:] + block[:cut]
            out.write(piece[:size - written])
            written += min(len(piece), size - written)


def incompressible(path, size):
    with open(path, "wb") as out:
        written = 0
        while written < size:
            n = min(4 * MB, size - written)
            out.write(os.urandom(n))
            written += n


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    text, binary = text_block(4 * MB), binary_block(4 * MB)
    plan = [("Assembly_export.txt", "text", 200 * MB), ("Housing.CATPart", "binary", 200 * MB),
            ("Mesh.stl", "binary", 100 * MB), ("Scan.jpg", "random", 100 * MB),
            ("Parts_list.csv", "text", 100 * MB)]
    for i in range(12):
        plan.append(("Detail_%02d.%s" % (i, ["CATPart", "CATDrawing", "txt", "zip"][i % 4]),
                     ["binary", "binary", "text", "random"][i % 4], rng.randint(10, 30) * MB))
    for i in range(900):
        kind = rng.choice(["text", "binary", "binary", "random"])
        plan.append(("small/Doc_%03d.%s" % (i, kind[:3]), kind, rng.randint(10_000, 200_000)))
    os.makedirs(os.path.join(folder, "small"), exist_ok=True)
    for name, kind, size in plan:
        path = os.path.join(folder, name)
        if kind == "random":
            incompressible(path, size)
        else:
            write(path, text if kind == "text" else binary, size)
    total = sum(size for _, _, size in plan)
    print("files=%d bytes=%d" % (len(plan), total))


if __name__ == "__main__":
    main()
