"""The copies row: a board of 100 areas whose files (1 to 32 KiB, many of equal sizes) hold
copies of each other across areas, checked by one board run with `--duplicates`, side by side
with `jdupes -r` over the same area directories; both must find the groups the board was made
with."""

import os
import random
import re
import shutil
import sys
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import boards
import rows

AREAS = 100
ORIGINALS_PER_AREA = 400
SINGLE_COPIES = 600  # files copied once
DOUBLE_COPIES = 100  # files copied twice: 800 copies in all
SEED = 1990
BOARD_FORMAT = "1"  # bump when the board's contents change, so --keep rebuilds it
REPORT = "COPIES.TXT"
JDUPES_OUTPUT = "jdupes.out"
# Room to leave free beside the board's own bytes (about 700 MB).
FREE_MARGIN = 2 << 30
SIZE_STEP = 256  # sizes of 1 to 32 KiB in steps of 256 bytes: 125 sizes, each shared
PREFIX = random.Random(f"{SEED}:prefix").randbytes(4096)
TITLE = "The Following Files Hold The Same Bytes As Another File"
DASHES = "-" * 80
NOTHING = "Nothing Copied"
# A line of the section: the tag in 16 columns, the name, the size, and on all lines of a
# group but its first the group's first file, "TAG NAME".
LINE = re.compile(r"(?P<tag>.{16})(?P<name>.*?) +(?P<size>\d+)(?:  same as (?P<first>.+))?")
GOAL_WALL = 1.0


class Layout:
    """Which file is where: originals 0 .. areas*per_area-1, area i // per_area; copies 0 ..,
    each of one original, in another area."""

    def __init__(self, areas=AREAS, per_area=ORIGINALS_PER_AREA, single=SINGLE_COPIES,
                 double=DOUBLE_COPIES):
        self.areas = areas
        self.per_area = per_area
        self.originals = areas * per_area
        # Distinct originals, spread over the areas (the step is prime to the count).
        step = 53 if self.originals % 53 else 59
        self.sources = [(m * step) % self.originals for m in range(single + double)]
        self.copy_of = list(self.sources[:single])
        for source in self.sources[single:]:
            self.copy_of += [source, source]

    def area_of_original(self, i):
        return i // self.per_area

    def area_of_copy(self, n):
        return (self.area_of_original(self.copy_of[n]) + 1 + n % (self.areas - 1)) % self.areas

    def near_copy_of(self, i):
        """The last original of each area holds the bytes of another area's original but the
        last byte: equal sizes and first 4 KiB, never a copy."""
        if i % self.per_area != self.per_area - 1 or self.per_area < 2:
            return None
        return (i // self.per_area * self.per_area + self.per_area // 2 + self.per_area) \
            % self.originals

    def original_bytes(self, i):
        rng = random.Random(f"{SEED}:{i}")
        size = rng.randrange(4, 129) * SIZE_STEP
        near = self.near_copy_of(i)
        if near is not None:
            data = bytearray(self.original_bytes(near))
            data[-1] ^= 0xFF
            return bytes(data)
        if i % 8 == 0 and size > 2 * len(PREFIX):
            return PREFIX + rng.randbytes(size - len(PREFIX))
        return rng.randbytes(size)

    def expected_groups(self, tags):
        groups = {}
        for n, source in enumerate(self.copy_of):
            first = (tags[self.area_of_original(source)], boards.file_name(source))
            groups.setdefault(first, {first}).add((tags[self.area_of_copy(n)], copy_name(n)))
        return {frozenset(group) for group in groups.values()}


def copy_name(n):
    return f"C{n:07d}.ZIP"


def write_file(directory, name, data, mtime):
    path = directory / name
    path.write_bytes(data)
    os.utime(path, (mtime, mtime))


def create_area(board, layout, k):
    """Area k: its originals, the copies it holds, its listing naming all but one in
    boards.UNLISTED_EVERY of the originals (the copies are new uploads)."""
    tag = board.tags[k]
    directory = board.directory(tag)
    items = []
    for i in range(k * layout.per_area, (k + 1) * layout.per_area):
        data = layout.original_bytes(i)
        write_file(directory, boards.file_name(i), data, boards.file_mtime(i))
        if i % boards.UNLISTED_EVERY != boards.UNLISTED_EVERY // 3:
            items.append(boards.item_line(boards.file_name(i), len(data),
                                          boards.file_mtime(i), i))
    for n, source in enumerate(layout.copy_of):
        if layout.area_of_copy(n) == k:
            write_file(directory, copy_name(n), layout.original_bytes(source),
                       boards.file_mtime(layout.originals + n))
    with open(board.listing(tag), "w", newline="") as listing:
        listing.writelines(items)


def create_copies_board(root, layout):
    board = boards.AreaBoard(root, layout.areas)
    board.make_folders()
    with ProcessPoolExecutor(boards.workers_for(layout.originals, 5_000)) as pool:
        for part in [pool.submit(create_area, board, layout, k) for k in range(layout.areas)]:
            part.result()
    board.write_board_file()
    return board


def jdupes_groups(text):
    """jdupes' groups (paths one a line, a blank line after each group) as a set of sets of
    (tag, name), the tag that of the file's directory."""
    groups, group = set(), []
    for line in text.splitlines() + [""]:
        if line:
            path = Path(line)
            group.append((path.parent.name, path.name))
        elif group:
            groups.add(frozenset(group))
            group = []
    return groups


def velto_groups(report):
    """The groups of the report's last copies section as a set of sets of (tag, name); raises
    ValueError when the section is missing or malformed."""
    lines = report.decode("latin-1").splitlines()
    starts = [n for n, line in enumerate(lines) if line == TITLE]
    if not starts or starts[-1] + 1 >= len(lines) or lines[starts[-1] + 1] != DASHES:
        raise ValueError(f"no section \"{TITLE}\" in the report")
    groups = {}
    for line in lines[starts[-1] + 2:]:
        if line == DASHES:
            return {frozenset(group) for group in groups.values()}
        if line == NOTHING and not groups:
            continue
        match = LINE.fullmatch(line)
        if not match:
            raise ValueError(f"not a line of the copies section: {line!r}")
        entry = (match["tag"].strip(), match["name"])
        if match["first"] is None:
            groups[entry] = [entry]
        else:
            first = tuple(match["first"].split(" ", 1))
            if first not in groups:
                raise ValueError(f"a copy of a file that begins no group: {line!r}")
            groups[first].append(entry)
    raise ValueError("the copies section has no closing dashes")


def probe_groups(report):
    """Why the probe's report (rows.unavailable) does not show its two equal files as one
    group of copies; None when it does."""
    expected = {frozenset(("A001", name) for name in rows.PROBE_FILES)}
    try:
        found = velto_groups(report)
    except ValueError as error:
        return str(error)
    return None if found == expected else f"its groups of copies are {sorted(map(sorted, found))}"


def difference(name, ours, other_name, theirs):
    """None when both found the same groups; else one line on what differs."""
    if ours == theirs:
        return None
    only_ours, only_theirs = ours - theirs, theirs - ours
    sample = lambda groups: sorted(sorted(group) for group in groups)[:2]  # noqa: E731
    return (f"{name} found {len(ours)} groups, {other_name} {len(theirs)}; "
            f"{len(only_ours)} only by {name} (e.g. {sample(only_ours)}), "
            f"{len(only_theirs)} only by {other_name} (e.g. {sample(only_theirs)})")


class CopiesRow:
    """The copies row's board and its two tools, measured by bench (bench/run's Bench)."""

    def __init__(self, bench, root, layout):
        self.bench = bench
        self.layout = layout
        self.board = boards.AreaBoard(root, layout.areas)
        self.expected = layout.expected_groups(self.board.tags)
        self.jdupes_output = bench.scratch / JDUPES_OUTPUT
        self.report = self.board.root / REPORT

    def make(self, root):
        create_copies_board(root, self.layout)

    def run_velto(self):
        self.report.unlink(missing_ok=True)
        command = [str(self.bench.velto), "--duplicates", "--areas", str(self.board.board_file),
                   str(self.report)]
        return rows.measured(self.bench, "copies", "velto --duplicates --areas", command,
                             self.board.root)

    def run_jdupes(self):
        command = ["jdupes", "-r", str(self.board.areas)]
        return rows.measured(self.bench, "copies", "jdupes -r", command, self.board.root,
                             self.jdupes_output)

    def check_round(self, _samples):
        """Each round: jdupes and velto found the groups the board was made with."""
        found = jdupes_groups(self.jdupes_output.read_text())
        problem = difference("jdupes", found, "the board", self.expected)
        if problem is None:
            try:
                problem = difference("velto", velto_groups(self.report.read_bytes()),
                                     "jdupes", found)
            except ValueError as error:
                problem = f"velto's report: {error}"
        if problem:
            sys.exit(f"bench: copies row: the groups differ: {problem}")

    def tools(self):
        return [("velto --duplicates", self.run_velto), ("jdupes -r", self.run_jdupes)]

    def cleanup(self):
        self.jdupes_output.unlink(missing_ok=True)
        self.report.unlink(missing_ok=True)


def board_bytes(layout):
    """About the bytes the board takes on disk (each file rounded up to 4 KiB blocks)."""
    average = (4 + 128) / 2 * SIZE_STEP + 2048
    return int((layout.originals + len(layout.copy_of)) * average)


def run(bench, runs, keep):
    """Measures the row; returns its goal lines, or one line saying why it was skipped."""
    reason = rows.unavailable(bench.velto, bench.scratch, ["--areas", "--duplicates"],
                              probe_groups)
    if reason:
        return [f"  copies: skipped, {reason}"]
    layout = Layout()
    name = f"C{layout.areas}x{layout.originals + len(layout.copy_of)}"
    stamp = bench.scratch / f"{name}.ready"
    free = shutil.disk_usage(bench.scratch).free
    if not (keep and stamp.exists()) and free < board_bytes(layout) + FREE_MARGIN:
        return [f"  copies: skipped, {free >> 20} MiB free in {bench.scratch}, the board "
                f"needs {(board_bytes(layout) + FREE_MARGIN) >> 20}"]
    row = CopiesRow(bench, bench.scratch / name, layout)
    files = layout.originals + len(layout.copy_of)
    figures = rows.measure_row(bench, row, name, f"{layout.areas} areas, {files} files", runs,
                               keep, BOARD_FORMAT)
    rows.print_table(f"Copies: {layout.areas} areas, {files:,} files of 1 to 32 KiB, "
                     f"{len(row.expected)} groups of copies across areas, found alike by both",
                     figures)
    velto, jdupes = figures["velto --duplicates"], figures["jdupes -r"]
    lines = [rows.goal_line("copies: wall velto / jdupes", velto.wall / jdupes.wall, GOAL_WALL),
             f"  copies: the same {len(row.expected)} groups found by velto and jdupes"]
    print("\n".join(lines))
    return lines
