#!/usr/bin/python3
"""Writes the seven space-group data files (C Q O H R M T .pos) from gemmi.

For every setting, gemmi's operations say which reflections are systematically absent.
The program keeps h k l when the lattice letter (the symbol's first character) allows it
and no condition line forbids it, and then merges reflections whose d-spacings agree
within 0.001 angstrom. So what has to match gemmi is the set of metric classes
(reflections with the same d in every cell of the system) that keep a reflection.

The tool searches, within the vocabulary of condition words and rule words, for at most
six condition lines such that:
  - every reflection the lines keep is allowed by gemmi (no forbidden indices shown),
  - every metric class that gemmi allows keeps at least one reflection.
Lines that remove allowed reflections are used only where a zone has no word of its own
(hexagonal h,-2h,l; the cubic zones): they keep one representative of each class.
Each encoding is then checked on a larger index sphere than the one searched.

Usage: tools/make_spacegroups.py [output folder]   (default: data/spacegroups)
Needs python3-gemmi (Debian package).
"""
import itertools
import os
import sys

import gemmi

COND_WORDS = ["H=0", "H<0", "H>K", "H>L", "K=0", "K<0", "K>L", "K>H", "L=0",
              "L<0", "L>H", "L>K", "H=K", "K=L", "L=H", "H=-K", "K=-L", "L=-H"]
COND_TEST = [
    lambda h, k, l: h == 0, lambda h, k, l: h <= 0, lambda h, k, l: h >= k,
    lambda h, k, l: h >= l, lambda h, k, l: k == 0, lambda h, k, l: k <= 0,
    lambda h, k, l: k >= l, lambda h, k, l: k >= h, lambda h, k, l: l == 0,
    lambda h, k, l: l < 0, lambda h, k, l: l > h, lambda h, k, l: l > k,
    lambda h, k, l: h == k, lambda h, k, l: k == l, lambda h, k, l: l == h,
    lambda h, k, l: h == -k, lambda h, k, l: k == -l, lambda h, k, l: l == -h,
]
RULE_WORDS = ["HN2", "HN4", "HN3", "AH>AK", "AH>AL", "H+KN2", "-HKLN3", "KN2", "KN4",
              "KN3", "AK>AL", "AK>AH", "K+LN2", "H-KLN3", "LN2", "LN4", "LN3", "AL>AH",
              "AL>AK", "L+HN2", "HK-LN3", "HKLN2", "H+KN4", "K+LN4", "L+HN4", "2H+LN4",
              "2K+HN4", "2L+KN4"]
RULE_TEST = [
    lambda h, k, l: h % 2 == 0, lambda h, k, l: h % 4 == 0, lambda h, k, l: h % 3 == 0,
    lambda h, k, l: abs(h) <= abs(k), lambda h, k, l: abs(h) <= abs(l),
    lambda h, k, l: (h + k) % 2 == 0, lambda h, k, l: (-h + k + l) % 3 == 0,
    lambda h, k, l: k % 2 == 0, lambda h, k, l: k % 4 == 0, lambda h, k, l: k % 3 == 0,
    lambda h, k, l: abs(k) <= abs(l), lambda h, k, l: abs(k) <= abs(h),
    lambda h, k, l: (k + l) % 2 == 0, lambda h, k, l: (h - k + l) % 3 == 0,
    lambda h, k, l: l % 2 == 0, lambda h, k, l: l % 4 == 0, lambda h, k, l: l % 3 == 0,
    lambda h, k, l: abs(l) <= abs(h), lambda h, k, l: abs(l) <= abs(k),
    lambda h, k, l: (l + h) % 2 == 0, lambda h, k, l: (h + k - l) % 3 == 0,
    lambda h, k, l: (h + k + l) % 2 == 0, lambda h, k, l: (h + k) % 4 == 0,
    lambda h, k, l: (k + l) % 4 == 0, lambda h, k, l: (l + h) % 4 == 0,
    lambda h, k, l: (2 * h + l) % 4 == 0, lambda h, k, l: (2 * k + h) % 4 == 0,
    lambda h, k, l: (2 * l + k) % 4 == 0,
]
MAX_LINES = 6
MAX_CHARS = 40
MAX_WORDS_SEARCHED = 3

FILES = {"CUBI": "C", "QUAD": "Q", "ORTH": "O", "HEXA": "H", "RHOM": "R", "MONO": "M", "TRIC": "T"}
ALIASES = {"ABM2": "AEM2", "ABA2": "AEA2", "CMCA": "CMCE", "CMMA": "CMME", "CCCA": "CCCE"}


def metric_key(system, h, k, l):
    """Reflections with the same key have the same d in every cell of the system."""
    if system == "CUBI":
        return h * h + k * k + l * l
    if system == "QUAD":
        return (h * h + k * k, l)
    if system == "HEXA":
        return (h * h + h * k + k * k, l)
    if system == "RHOM":
        return (h * h + k * k + l * l, h * k + k * l + l * h)
    if system == "ORTH":
        return (h * h, k * k, l)
    if system == "MONO":
        return (h * h, k * k, l, h * l)
    if l == 0 and (h < 0 or (h == 0 and k < 0)):
        return (-h, -k, 0)
    return (h, k, l)


def radius2(system, h, k, l):
    if system == "HEXA":
        return h * h + h * k + k * k + l * l
    return h * h + k * k + l * l


class Universe:
    """The reflections the program enumerates (l >= 0) inside a sphere, as bit positions."""

    def __init__(self, system, radius):
        self.system = system
        self.refl = []
        r = radius
        for h in range(-r, r + 1):
            for k in range(-r, r + 1):
                for l in range(0, r + 1):
                    if (h, k, l) != (0, 0, 0) and radius2(system, h, k, l) <= r * r:
                        self.refl.append((h, k, l))
        self.all = (1 << len(self.refl)) - 1
        classes = {}
        for i, x in enumerate(self.refl):
            classes.setdefault(metric_key(system, *x), []).append(i)
        self.classes = [sum(1 << i for i in v) for v in classes.values()]
        self.lines = None

    def mask(self, pred):
        m = 0
        for i, x in enumerate(self.refl):
            if pred(*x):
                m |= 1 << i
        return m

    def candidate_lines(self):
        """(text, removal mask) for every line of up to MAX_WORDS_SEARCHED words."""
        if self.lines is not None:
            return self.lines
        words = [i for i, w in enumerate(COND_WORDS) if w != "L<0"]
        wmask = {i: self.mask(COND_TEST[i]) for i in words}
        rfail = [self.all & ~self.mask(t) for t in RULE_TEST]
        domains = {}
        for n in range(0, MAX_WORDS_SEARCHED + 1):
            for combo in itertools.combinations(words, n):
                m = self.all
                for i in combo:
                    m &= wmask[i]
                text = " ".join(COND_WORDS[i] for i in combo)
                if m and (m not in domains or text_cost(domain_text(domains[m]) + " X") > text_cost(text + " X")):
                    domains[m] = combo
        lines = {}
        for dm, combo in domains.items():
            for r, fail in enumerate(rfail):
                rem = dm & fail
                if not rem:
                    continue
                text = " ".join([COND_WORDS[i] for i in combo] + [RULE_WORDS[r]])
                if len(text) > MAX_CHARS:
                    continue
                old = lines.get(rem)
                if old is None or text_cost(old) > text_cost(text):
                    lines[rem] = text
        self.lines = [(t, m) for m, t in lines.items()]
        return self.lines


def domain_text(combo):
    return " ".join(COND_WORDS[i] for i in combo)


def text_cost(text):
    """Among lines with the same effect, the one that reads most plainly: fewest words,
    zones before inequalities, no index in the rule that the zone sets to 0."""
    words = text.split()
    zero = {w[0] for w in words[:-1] if w.endswith("=0")}
    rule_idx = {c for c in words[-1] if c in "HKL"}
    return (len(words), sum(1 for w in words[:-1] if not w.endswith("=0")), len(zero & rule_idx), len(text), text)


def structured(text):
    """A line of the plain kind: a zone (words with "=") and a divisibility rule, or a
    pruning rule (comparison of absolute values) on any domain."""
    words = text.split()
    if words[-1].startswith("A"):
        return True
    return all("=" in w for w in words[:-1])


def lattice_ok(letter, system, h, k, l):
    if letter == "P":
        return True
    if letter == "I":
        return (h + k + l) % 2 == 0
    if letter == "F":
        return (h + k) % 2 == 0 and (k + l) % 2 == 0 and (l + h) % 2 == 0
    if letter == "A":
        return (k + l) % 2 == 0
    if letter == "B":
        return (l + h) % 2 == 0
    if letter == "C":
        return (h + k) % 2 == 0
    if letter == "R":
        return system == "RHOM" or (system == "HEXA" and (-h + k + l) % 3 == 0)
    return False


def program_letter(symbol, system):
    return "P" if system == "RHOM" else symbol[0]


def allowed_mask(uni, sg, letter):
    ops = sg.operations()
    lat = uni.mask(lambda h, k, l: lattice_ok(letter, uni.system, h, k, l))
    g = uni.mask(lambda h, k, l: not ops.is_systematically_absent([h, k, l]))
    if g & ~lat:
        raise SystemExit("%s: gemmi allows reflections the lattice letter %s forbids" % (sg.xhm(), letter))
    return lat, g


def popcount(x):
    return bin(x).count("1")


def lowest_bit(x):
    return (x & -x).bit_length() - 1


class Search:
    """Depth-first search for condition lines removing every forbidden reflection while
    each allowed metric class keeps an allowed reflection."""

    def __init__(self, uni, lat, g, prune, plain):
        self.bad = lat & ~g
        self.g = g
        self.gclasses = [c & g for c in uni.classes if c & g]
        lines = []
        for text, rem in uni.candidate_lines():
            rem &= lat
            if plain and not structured(text):
                continue
            if not rem & self.bad:
                continue
            if rem & g:
                if not prune or self.kills(rem):
                    continue
            lines.append((text, rem))
        # Keep only lines not dominated by another: same or more forbidden reflections
        # removed with the same or fewer allowed ones.
        lines.sort(key=lambda x: (-popcount(x[1] & self.bad), popcount(x[1] & g), len(x[0])))
        kept = []
        for text, rem in lines:
            b, a = rem & self.bad, rem & g
            if any((b & ~kb) == 0 and (ka & ~a) == 0 for _, _, kb, ka in kept):
                continue
            kept.append((text, rem, b, a))
        self.lines = kept
        self.nodes = 0

    def kills(self, removed):
        return any((c & ~removed) == 0 for c in self.gclasses)

    def solutions(self, depth_limit, node_limit=300000, width=40):
        """Encodings in order of size, then of the order the search meets them."""
        self.node_limit = node_limit
        self.width = width
        for depth in range(1, depth_limit + 1):
            yield from self._dfs(self.bad, 0, [], depth)
            if self.nodes > self.node_limit:
                return

    def _dfs(self, uncovered, removed, chosen, depth):
        if uncovered == 0:
            yield list(chosen)
            return
        if depth == 0 or self.nodes > self.node_limit:
            return
        self.nodes += 1
        # Branch on a forbidden reflection that the fewest lines can remove.
        best = None
        probe = uncovered
        tries = 0
        while probe and tries < 24:
            i = lowest_bit(probe)
            probe &= probe - 1
            tries += 1
            bit = 1 << i
            opts = [x for x in self.lines if x[2] & bit]
            if best is None or len(opts) < len(best):
                best = opts
                if len(best) <= 1:
                    break
        opts = sorted(best, key=lambda x: (-popcount(x[2] & uncovered), len(x[0].split()),
                                           popcount(x[3] & ~removed)))
        for text, rem, b, a in opts[: self.width]:
            new_removed = removed | rem
            if a & ~removed and self.kills(new_removed):
                continue
            chosen.append(text)
            yield from self._dfs(uncovered & ~rem, new_removed, chosen, depth - 1)
            chosen.pop()


def keeps(lines_text, system, letter, h, k, l):
    if (h, k, l) == (0, 0, 0) or not lattice_ok(letter, system, h, k, l):
        return False
    for text in lines_text:
        words = text.split()
        if all(COND_TEST[COND_WORDS.index(w)](h, k, l) for w in words[:-1]):
            if not RULE_TEST[RULE_WORDS.index(words[-1])](h, k, l):
                return False
    return True


def verify(lines_text, system, sg, letter, radius):
    """True when the lines keep only allowed reflections and every allowed class."""
    uni = Universe(system, radius)
    ops = sg.operations()
    present = {}
    for h, k, l in uni.refl:
        key = metric_key(system, h, k, l)
        allowed = not ops.is_systematically_absent([h, k, l])
        kept = keeps(lines_text, system, letter, h, k, l)
        if kept and not allowed:
            return False
        g_any, k_any = present.get(key, (False, False))
        present[key] = (g_any or allowed, k_any or kept)
    return all(a == b for a, b in present.values())


def encode(system, sg, letter, radius, check_radius):
    uni = UNIVERSES.setdefault((system, radius), Universe(system, radius))
    lat, g = allowed_mask(uni, sg, letter)
    if not lat & ~g:
        return []
    for prune, plain, width in ((False, True, 60), (True, True, 40), (True, False, 40)):
        s = Search(uni, lat, g, prune, plain)
        tried = 0
        for res in s.solutions(MAX_LINES, width=width):
            tried += 1
            if verify(res, system, sg, letter, check_radius):
                return sorted(res, key=line_order)
            if tried > 200:
                break
    raise SystemExit("no encoding found for %s" % sg.xhm())


def line_order(text):
    words = text.split()
    return (len(words) == 1 and words[0][0] != "A", [COND_WORDS.index(w) for w in words[:-1]], text)


UNIVERSES = {}


def symbol_of(sg, system):
    s = sg.short_name()
    if s.startswith("H") and sg.ext == "H":
        s = "R" + s[1:]
    return s.upper()


def settings():
    """(system, symbol, gemmi group) in file order: by number, standard first."""
    out = []
    seen = {}
    last = 0
    for sg in gemmi.spacegroup_table():
        if sg.number < last and last == 230:
            break  # the table's extra, non-standard entries
        last = max(last, sg.number)
        n = sg.number
        cs = sg.crystal_system_str()
        if cs == "triclinic":
            if sg.hm not in ("P 1", "P -1"):
                continue
            system = "TRIC"
        elif cs == "monoclinic":
            if not sg.qualifier.lstrip("-").startswith("b"):
                continue
            system = "MONO"
        elif cs == "orthorhombic":
            system = "ORTH"
        elif cs == "tetragonal":
            system = "QUAD"
        elif cs == "trigonal":
            system = "RHOM" if sg.ext == "R" else "HEXA"
        elif cs == "hexagonal":
            system = "HEXA"
        else:
            system = "CUBI"
        sym = symbol_of(sg, system)
        names = [sym]
        if sym in ALIASES and sg.qualifier == "":
            names.append(ALIASES[sym])
        for name in names:
            key = (system, name)
            if key in seen:
                continue
            seen[key] = sg
            out.append((system, name, sg))
    return out


def gemmi_name(sg):
    return sg.xhm().split(":")[0] if sg.ext in ("1", "2") else sg.xhm()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "spacegroups")
    os.makedirs(folder, exist_ok=True)
    entries = {k: [] for k in FILES}
    done = {}
    all_symbols = set()
    for system, sym, sg in settings():
        all_symbols.add(sym)
        letter = program_letter(sym, system)
        key = (system, sg.xhm())
        if key not in done:
            lines = encode(system, sg, letter, 9, 20)
            done[key] = lines
        lines = done[key]
        assert len(lines) <= MAX_LINES and all(len(t) <= MAX_CHARS for t in lines)
        entries[system].append((sym, "No. %d %s" % (sg.number, gemmi_name(sg)), lines))
        print("%-5s %-10s %-22s %s" % (system, sym, sg.xhm(), " | ".join(lines)), flush=True)
    for system, letter in FILES.items():
        out = []
        for sym, text, lines in entries[system]:
            assert text not in all_symbols
            out += ["", sym, text, "0", str(len(lines))] + lines
        with open(os.path.join(folder, letter + ".pos"), "w", newline="") as f:
            f.write("\r\n".join(out) + "\r\n")


if __name__ == "__main__":
    main()
