#!/usr/bin/python3
"""Reference peak search and satellite classification, written from the algorithm's
description with numpy, independently of the program's C++. It makes the golden lists
that tests/core/test_peak_search_golden.cpp compares the program against, so CI needs no
Python.

    /usr/bin/python3 tools/peak_search_reference.py BUILD_DIR [SHARED_DIR]

BUILD_DIR holds torvan_dump_profile (it prints a ".raw" file as the program's reader leaves
it, so both searches start from the same 32-bit numbers); SHARED_DIR defaults to ../shared.
Writes tests/fixtures/peak_search/: the synthetic copper profile synthetic_cu.xy, and one
.golden file per profile.
"""

import math
import pathlib
import subprocess
import sys

import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent / "tests" / "fixtures" / "peak_search"

# Track-bar positions (threshold, minimum width, maximum width) of each golden list.
POSITIONS = [(20, 10, 10), (5, 4, 10), (10, 1, 50)]

SMOOTH_13 = np.array([-11, 0, 9, 16, 21, 24, 25, 24, 21, 16, 9, 0, -11], dtype=np.float64)
SECOND_13 = np.array([22, 11, 2, -5, -10, -13, -14, -13, -10, -5, 2, 11, 22], dtype=np.float64)

TWO_THETA_PER_RAD = 114.5916
# Anodes in table order: mean K-alpha and K-beta, angstrom.
ANODES = [(0.7107, 0.63229), (1.5418, 1.39222), (1.7902, 1.62079), (1.93735, 1.75661), (2.2909, 2.08487)]


# ---------------------------------------------------------------- derivative
def sg13(x, coef, norm):
    """13-point Savitzky-Golay pass over x (float64, n values): the centres 7..n-6
    (1-based) are convolved, summing the products from the left end of the window; the
    six values at each end copy the nearest centre."""
    n = len(x)
    out = np.zeros(n)
    if n <= 12:
        return out
    m = n - 12
    acc = np.zeros(m)
    for t in range(13):
        acc = acc + x[t:t + m] * coef[t]
    out[6:n - 6] = acc / norm
    out[:6] = out[6]
    out[n - 6:] = out[n - 7]
    return out


def scaled_second_derivative(y32):
    y = y32.astype(np.float64)
    d = sg13(sg13(y, SMOOTH_13, 143.0), SECOND_13, 1001.0).astype(np.float32)
    if not np.all(np.isfinite(d)):
        return np.zeros_like(d)
    m = np.float32(np.max(np.abs(d))) if len(d) else np.float32(0)
    if m == 0:
        return d
    return (d.astype(np.float64) * (100.0 / float(m))).astype(np.float32)


def check_against_scipy(y32, d_scaled):
    """Away from the ends, the derivative is scipy's savgol_filter applied twice."""
    try:
        from scipy.signal import savgol_filter
    except ImportError:
        return
    y = y32.astype(np.float64)
    ref = savgol_filter(savgol_filter(y, 13, 2), 13, 2, deriv=2)
    raw = sg13(sg13(y, SMOOTH_13, 143.0), SECOND_13, 1001.0)
    inner = slice(12, len(y) - 12)
    scale = np.max(np.abs(raw))
    assert np.allclose(raw[inner], ref[inner], rtol=0, atol=1e-9 * scale), "derivative disagrees with scipy"
    assert abs(np.max(np.abs(d_scaled)) - 100) < 1e-4 or scale == 0


# ---------------------------------------------------------------- detection
def negative_stretches(d):
    """(i, j) pairs, 1-based: i the first negative point after the previous stretch (from
    point 3 on), j the first positive point after it, j <= n-1. The stretch is i..j-1."""
    n = len(d)
    pos = np.flatnonzero(d > 0) + 1              # 1-based indices of positive points
    neg = np.flatnonzero(d < 0) + 1
    start = 3
    while True:
        later_neg = neg[neg >= start]
        if len(later_neg) == 0 or later_neg[0] > n - 1:
            return
        i = int(later_neg[0])
        later_pos = pos[pos > i]
        if len(later_pos) == 0 or later_pos[0] > n - 1:
            return
        j = int(later_pos[0])
        yield i, j
        start = j + 1


def zero_crossing(a, d, lo, eps):
    """Linear zero of the derivative between 1-based points lo and lo+1."""
    d0, d1 = float(d[lo - 1]), float(d[lo])
    a0, a1 = float(a[lo - 1]), float(a[lo])
    if abs(d0 - d1) < eps:
        return (a1 + a0) / 2
    return (d0 * a1 - d1 * a0) / (d0 - d1)


def search(a32, y32, d, thr, wmin, wmax):
    n = len(a32)
    if n < 13:
        return []
    a = a32.astype(np.float64)
    spacing = (a[-1] - a[0]) / (n - 1)
    if not spacing > 0:
        return []
    p = round(wmin / spacing)                     # Python rounds halves to even
    peaks = []
    for i, j in negative_stretches(d):
        if len(peaks) == 500:
            break
        if j - i < p:
            continue
        left = zero_crossing(a32, d, i - 1, 1e-13)
        right = zero_crossing(a32, d, j - 1, 1e-14)
        if not wmin <= right - left <= wmax:
            continue
        z = (left + right) / 2
        above = a > z
        k = int(np.argmax(above)) + 1 if above.any() else 0
        if not 4 <= k <= n - 3:
            continue
        if not abs(float(d[k - 1])) > thr:
            continue
        peaks.append((z, float(y32[k - 1])))
    return peaks


# ---------------------------------------------------------------- satellites
def preset(anode, lam):
    if anode == "":
        return ("", "", "", ""), 0
    for mean, kbeta in ANODES:
        if abs(lam - mean) < 0.006:
            return ("%8.5f" % kbeta, " 1", " 1.025", " 0.5"), 2
    return ("", "", "", ""), 0


def number(text):
    """A box's number: leading blanks, a plain decimal, nothing after it."""
    body = text.lstrip(" ")
    ok = body != "" and all(c in "0123456789.+-eE" for c in body)
    try:
        return float(body) if ok else None
    except ValueError:
        return None


def satellite_angle(two_theta, lam_from, lam_to):
    s = math.sin(two_theta / TWO_THETA_PER_RAD)
    d = lam_from / (2 * s) if s != 0 else math.inf
    x = lam_to / (2 * d) if d != 0 else math.inf
    if not abs(x) <= 1:
        return None
    return TWO_THETA_PER_RAD * math.atan2(x, math.sqrt(1 - x * x))


def classify(peaks, boxes, lam, lam1, lam2, ratio):
    """Types 1..5, satellite state, ratio kept, bad boxes."""
    ang = [p[0] for p in peaks]
    inten = [p[1] for p in peaks]
    n = len(peaks)
    types = [1] * n
    state = 0
    l1 = p1 = l2 = p2 = 0.0
    if boxes[0] != "":
        l1, p1 = number(boxes[0]), number(boxes[1])
        if l1 is None or p1 is None:
            return types, state, ratio, True
        state = 1
    if boxes[2] != "":
        l2, p2 = number(boxes[2]), number(boxes[3])
        if l2 is None or p2 is None:
            return types, state, ratio, True
    for wl, pc, mark in ((l1, p1, 4), (l2, p2, 5)):
        if pc <= 0:
            continue
        for i in range(1, n):
            if inten[i] == 0:
                continue
            t = satellite_angle(ang[i], lam, wl)
            if t is None:
                continue
            for j in range(i):
                if abs(ang[j] - t) <= 0.05 and inten[j] / inten[i] < 3 * (pc * 0.01):
                    types[j] = mark
    if lam1 != 0 and lam2 != 0:
        if ratio == 0:
            ratio = 0.5
        for i in range(n - 1):
            if inten[i] == 0:
                continue
            t = satellite_angle(ang[i], lam1, lam2)
            if t is None:
                continue
            for j in range(i + 1, n):
                if abs(ang[j] - t) <= 0.07 and abs(inten[j] / inten[i] - ratio) / ratio < 0.5:
                    types[j], types[i] = 3, 2
    return types, state, ratio, False


# ---------------------------------------------------------------- profiles
def synthetic_cu():
    """Copper, 40..160 degrees by 0.02: K-alpha1 lines at 60, 90, 110 and 130 degrees with
    their K-alpha2 (half as strong) and K-beta (2 %) lines, Gaussians 0.08 to 0.10 wide."""
    lam1, lam2, lamb = 1.54056, 1.54439, 1.39222
    a = np.array([40 + 0.02 * i for i in range(6001)], dtype=np.float64)
    y = np.zeros_like(a)
    lines = []
    for tt, height in ((60.0, 100.0), (90.0, 70.0), (110.0, 50.0), (130.0, 40.0)):
        d = lam1 / (2 * math.sin(math.radians(tt / 2)))
        for lam, h in ((lam1, height), (lam2, 0.5 * height), (lamb, 0.02 * height)):
            pos = 2 * math.degrees(math.asin(lam / (2 * d)))
            fwhm = 0.08 + 0.02 * (pos - 60) / 70
            sigma = fwhm / (2 * math.sqrt(2 * math.log(2)))
            y += h * np.exp(-0.5 * ((a - pos) / sigma) ** 2)
            lines.append(pos)
    y = 100 * y / y.max()
    meta = {"anode": "Cu", "radiation": (1.5418, lam1, lam2, 0.5)}
    return a.astype(np.float32), y.astype(np.float32), meta, sorted(lines)


def write_profile(path, a32, y32, meta):
    with open(path, "w") as f:
        f.write("# synthetic copper profile made by tools/peak_search_reference.py\n")
        f.write("anode %s\n" % meta["anode"])
        f.write("radiation %s\n" % " ".join(repr(float(v)) for v in meta["radiation"]))
        f.write("points %d\n" % len(a32))
        for x, y in zip(a32, y32):
            f.write("%r %r\n" % (float(x), float(y)))


def read_profile(text):
    meta, a, y = {}, [], []
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        key, *rest = line.split(" ")
        if key == "anode":
            meta["anode"] = rest[0] if rest else ""
        elif key == "radiation":
            meta["radiation"] = tuple(float(v) for v in rest)
        elif key == "points":
            pass
        else:
            a.append(float(key))
            y.append(float(rest[0]))
    return np.array(a, dtype=np.float32), np.array(y, dtype=np.float32), meta


def golden(name, a32, y32, meta):
    d = scaled_second_derivative(y32)
    check_against_scipy(y32, d)
    lam, lam1, lam2, ratio = meta["radiation"]
    boxes, _ = preset(meta["anode"], lam)
    lines = ["# made by tools/peak_search_reference.py: do not edit",
             "profile %s" % name, "anode %s" % meta["anode"],
             "boxes %s" % "|".join(boxes)]
    results = []
    for pos in POSITIONS:
        thr, wmin, wmax = pos[0] * 0.1, pos[1] * 0.01, pos[2] * 0.1
        peaks = search(a32, y32, d, thr, wmin, wmax)
        if meta["anode"] in ("", "?"):
            types, kept_ratio = [1] * len(peaks), ratio
        else:
            types, _, kept_ratio, _ = classify(peaks, boxes, lam, lam1, lam2, ratio)
        lines.append("search %d %d %d %d" % (pos[0], pos[1], pos[2], len(peaks)))
        lines.append("ratio %r" % kept_ratio)
        lines += ["%r %r %d" % (z, i, t) for (z, i), t in zip(peaks, types)]
        results.append((pos, peaks, types))
    (OUT / (name + ".golden")).write_text("\n".join(lines) + "\n")
    return results


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = pathlib.Path(sys.argv[1])
    shared = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else HERE.parent.parent / "shared"
    OUT.mkdir(parents=True, exist_ok=True)

    a32, y32, meta, true_lines = synthetic_cu()
    write_profile(OUT / "synthetic_cu.xy", a32, y32, meta)
    for pos, peaks, types in golden("synthetic_cu", a32, y32, meta):
        print("synthetic_cu", pos, len(peaks), "types", types)
        for z, _ in peaks:
            print("   %.5f  nearest true line off by %.5f" % (z, min(abs(z - t) for t in true_lines)))

    for raw in sorted((shared / "testdata" / "bruker_raw").iterdir()):
        dump = subprocess.run([str(build / "torvan_dump_profile"), str(raw)], check=True,
                              capture_output=True, text=True).stdout
        a32, y32, meta = read_profile(dump)
        for pos, peaks, types in golden(raw.name, a32, y32, meta):
            print(raw.name, meta["anode"] or '""', pos, len(peaks), "peaks, types",
                  {t: types.count(t) for t in sorted(set(types))})


if __name__ == "__main__":
    main()
