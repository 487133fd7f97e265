#!/usr/bin/env python3
"""Writes a large ASCII STL file for the converter benchmark: a torus (or a sphere) of about
FACETS facets, with its numbers in the %e or %f style of C's printf.

    make_stl.py OUTPUT.stl FACETS [--style e|f] [--shape torus|sphere]
"""
import argparse
import math
import sys


def grid(shape, nu, nv):
    """Points of a closed (u, v) grid, row by row."""
    points = []
    for i in range(nu):
        u = 2 * math.pi * i / nu
        for j in range(nv):
            if shape == "torus":
                v = 2 * math.pi * j / nv
                r = 40.0 + 12.5 * math.cos(v)
                points.append((r * math.cos(u), r * math.sin(u), 12.5 * math.sin(v)))
            else:
                v = math.pi * (j + 0.5) / nv
                points.append((50.0 * math.sin(v) * math.cos(u), 50.0 * math.sin(v) * math.sin(u),
                               50.0 * math.cos(v)))
    return points


def normal(a, b, c):
    ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
    n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
    length = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2) or 1.0
    return (n[0] / length, n[1] / length, n[2] / length)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("facets", type=float, help="number of facets, e.g. 2e6")
    parser.add_argument("--style", choices=["e", "f"], default="e")
    parser.add_argument("--shape", choices=["torus", "sphere"], default="torus")
    args = parser.parse_args()

    quads = max(int(args.facets) // 2, 9)
    nv = max(3, int(math.sqrt(quads / 3)))
    nu = max(3, quads // nv)
    points = grid(args.shape, nu, nv)
    number = "%e" if args.style == "e" else "%f"
    triple = " ".join([number] * 3)
    vertex_lines = ["      vertex " + triple % p + "\n" for p in points]
    normal_format = "  facet normal " + triple + "\n    outer loop\n"
    tail = "    endloop\n  endfacet\n"

    def index(i, j):
        return (i % nu) * nv + (j % nv)

    with open(args.output, "w", buffering=1 << 22) as out:
        out.write("solid benchmark\n")
        chunk = []
        for i in range(nu):
            for j in range(nv):
                a, b, c, d = index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)
                for tri in ((a, b, c), (a, c, d)):
                    chunk.append(normal_format % normal(*(points[k] for k in tri)))
                    chunk.extend(vertex_lines[k] for k in tri)
                    chunk.append(tail)
            if len(chunk) > 100000:
                out.write("".join(chunk))
                chunk.clear()
        out.write("".join(chunk))
        out.write("endsolid benchmark\n")
    print("%s: %d facets" % (args.output, 2 * nu * nv), file=sys.stderr)


if __name__ == "__main__":
    main()
