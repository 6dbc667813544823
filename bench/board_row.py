"""The board row: a board of 200 areas of 500 files each checked in one board run
(`velto --areas BOARD REPORT`), side by side with the loop of single runs a sysop writes
without it and with fd listing the names of every area directory on every processor."""

import os
import sys

import boards
import rows

AREAS = 200
PER_AREA = 500
BOARD_FORMAT = "1"  # bump when the board's contents change, so --keep rebuilds it
BOARD_REPORT = "AREAS.TXT"
LOOP_REPORT = "LOOP.TXT"
FD_OUTPUT = "fd.out"
# The sysop's loop: one single run per area, every run appending its block to one report. The
# listing and the directory are named as the board file names them (the header shows them as
# typed); the report, which no header shows, relative to the directory, as a single run takes
# it, since the three arguments together must fit in 126 characters.
LOOP_REPORT_ARGUMENT = f"../../{LOOP_REPORT}"
COMMAND_TAIL = 126
LOOP = r"""velto=$1 report=$2 root=$3
shift 3
for area in "$@"; do
  "$velto" "$root/LISTS/$area.BBS" "$root/AREAS/$area" "$report" || exit
done
"""
GOAL_WALL_LOOP = 0.2
GOAL_WALL_FD = 0.5
GOAL_CPU_LOOP = 1.2
GOAL_MIB = 64


def compare_reports(loop, board):
    """None when the board run's report is the loop's reports put together and then one block
    of its own (the board block), dates and times masked; else what differs, in one line."""
    loop, board = rows.mask_times(loop), rows.mask_times(board)
    if not loop:
        return "the loop wrote no report"
    if not board.startswith(loop):
        for number, (ours, theirs) in enumerate(zip(board.splitlines(), loop.splitlines()), 1):
            if ours != theirs:
                return f"line {number}: the board run {ours!r}, the loop {theirs!r}"
        return (f"the board run's report ({len(board)} bytes) ends within the loop's "
                f"({len(loop)} bytes)")
    rest = board[len(loop):].splitlines()
    closing = [line for line in rest if line.startswith(b"Report Completed")]
    if len(rest) < 2 or not rest[1].startswith(b"Board Areas") or len(closing) != 1:
        return f"after the loop's blocks the board run wrote no single board block: {rest[:3]!r}"
    return None


class BoardRow:
    """The board row's board and its three tools, measured by bench (bench/run's Bench)."""

    def __init__(self, bench, root, areas=AREAS, per_area=PER_AREA):
        self.bench = bench
        self.board = boards.AreaBoard(root, areas)
        self.files = areas * per_area
        self.per_area = per_area
        self.fd_output = bench.scratch / FD_OUTPUT

    def make(self, root):
        boards.create_area_board(root, len(self.board.tags), self.per_area)

    def check_command_tail(self):
        """Exits when a single run's three arguments would not fit in its command line."""
        tag = self.board.tags[-1]
        tail = " ".join([str(self.board.listing(tag)), str(self.board.directory(tag)),
                         LOOP_REPORT_ARGUMENT])
        if len(tail) > COMMAND_TAIL:
            sys.exit(f"bench: board row: a single run's arguments under {self.board.root} "
                     f"take {len(tail)} characters, more than the {COMMAND_TAIL} it accepts: "
                     "a shorter --scratch")

    def report(self, name):
        return self.board.root / name

    def run_velto(self):
        report = self.report(BOARD_REPORT)
        report.unlink(missing_ok=True)
        command = [str(self.bench.velto), "--areas", str(self.board.board_file), str(report)]
        return rows.measured(self.bench, "board", "velto --areas", command, self.board.root)

    def run_loop(self):
        self.report(LOOP_REPORT).unlink(missing_ok=True)
        command = ["bash", "-c", LOOP, "loop", str(self.bench.velto), LOOP_REPORT_ARGUMENT,
                   str(self.board.root)] + self.board.tags
        return rows.measured(self.bench, "board", "the loop of single runs", command,
                             self.board.root)

    def run_fd(self):
        command = ["fdfind", "-t", "f", ".", str(self.board.areas)]
        return rows.measured(self.bench, "board", "fdfind", command, self.board.root,
                             self.fd_output)

    def check_round(self, _samples):
        """Each round: the board run's report is the loop's, and fd found every file."""
        difference = compare_reports(self.report(LOOP_REPORT).read_bytes(),
                                     self.report(BOARD_REPORT).read_bytes())
        if difference:
            sys.exit(f"bench: board row: the board run's report differs from the loop's: "
                     f"{difference}")
        with open(self.fd_output, "rb") as found:
            names = sum(1 for _ in found)
        if names != self.files:
            sys.exit(f"bench: board row: fdfind listed {names} files of {self.files}")

    def tools(self):
        return [("velto --areas", self.run_velto), ("loop", self.run_loop),
                ("fdfind", self.run_fd)]

    def cleanup(self):
        self.fd_output.unlink(missing_ok=True)
        for name in (BOARD_REPORT, LOOP_REPORT):
            self.report(name).unlink(missing_ok=True)


def goal_lines(figures):
    velto, loop, fd = figures["velto --areas"], figures["loop"], figures["fdfind"]
    return [rows.goal_line("board: wall velto / loop", velto.wall / loop.wall, GOAL_WALL_LOOP),
            rows.goal_line("board: wall velto / fdfind", velto.wall / fd.wall, GOAL_WALL_FD),
            rows.goal_line("board: CPU velto / loop", velto.cpu / loop.cpu, GOAL_CPU_LOOP),
            rows.goal_line("board: velto's peak", velto.rss_kib / 1024, GOAL_MIB, " MiB")]


def run(bench, runs, keep):
    """Measures the row; returns its goal lines, or one line saying why it was skipped."""
    reason = rows.unavailable(bench.velto, bench.scratch, ["--areas"])
    if reason:
        return [f"  board: skipped, {reason}"]
    name = f"A{AREAS}"  # short: the loop's single runs take 126 characters of arguments
    row = BoardRow(bench, bench.scratch / name)
    row.check_command_tail()
    figures = rows.measure_row(bench, row, name, f"{AREAS} areas of {PER_AREA} files", runs,
                               keep, BOARD_FORMAT)
    rows.print_table(f"Board of {AREAS} areas of {PER_AREA} files "
                     f"({boards.unlisted_count(AREAS, PER_AREA):,} unlisted), fdfind on "
                     f"{os.cpu_count()} processors; the board run's report equals the loop's "
                     "(dates and times masked, the board block left out)", figures)
    lines = goal_lines(figures)
    print("\n".join(lines))
    return lines
