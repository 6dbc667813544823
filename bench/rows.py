"""What the rows of whole-board runs share: whether the velto binary has an option, the rounds
of their tools side by side with wall time, CPU time and peak memory, and their table."""

import re
import shutil
import statistics
import subprocess
import sys

import boards

# A board run's dates and times (the blocks' first lines and their "Report Completed" lines):
# the only bytes in which two runs over the same files may differ.
REPORT_DATE = re.compile(rb"\b\d\d-\d\d-\d{4}\b")
REPORT_TIME = re.compile(rb"\b\d\d:\d\d:\d\d\b")


def velto_options(velto):
    """The long options velto's --help names."""
    result = subprocess.run([str(velto), "--help"], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    return set(re.findall(r"--[a-z][a-z-]*", result.stdout))


def missing_options(velto, needed):
    """Those of the options needed that this velto lacks, as one line for a skipped row."""
    lacking = [option for option in needed if option not in velto_options(velto)]
    return ", ".join(lacking)


PROBE_FILES = ("ONE.ZIP", "TWO.ZIP")


def unavailable(velto, scratch, options, check_report=None):
    """Why this velto cannot make a row's board run: an option its --help does not name, or a
    board run with the options failing on a board of one area A001 (two equal files
    PROBE_FILES), or check_report(its report's bytes) saying why; else None."""
    lacking = missing_options(velto, options)
    if lacking:
        return f"this velto has no {lacking}"
    board = boards.AreaBoard(scratch / "probe", 1)
    shutil.rmtree(board.root, ignore_errors=True)
    board.make_folders()
    board.listing(board.tags[0]).write_bytes(b"")
    for name in PROBE_FILES:
        (board.directory(board.tags[0]) / name).write_bytes(b"the same bytes\r\n")
    board.write_board_file()
    report = board.root / "PROBE.TXT"
    command = [str(velto)] + [option for option in options if option != "--areas"] + [
        "--areas", str(board.board_file), str(report)]
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, start_new_session=True)
        written = report.read_bytes() if report.exists() else b""
    finally:
        shutil.rmtree(board.root)
    what = f"velto {' '.join(options)} on a board of one area"
    if result.returncode != 0:
        told = (result.stderr.strip() or result.stdout.strip() or "nothing told").splitlines()
        return f"{what} fails (status {result.returncode}: {told[0]})"
    why = check_report(written) if check_report else None
    return f"{what}: {why}" if why else None


def measured(bench, row, what, command, cwd, output=None):
    """bench's measure of command run in cwd, its standard output into the file output (else
    thrown away); a run that fails ends the benchmark, naming the row and the tool."""
    if output is None:
        sample = bench.measure(command, cwd)
    else:
        with open(output, "w") as out:
            sample = bench.measure(command, cwd, stdout=out)
    if sample.status != 0:
        sys.exit(f"bench: {row} row: {what} failed (wait status {sample.status})")
    return sample


class Figures:
    """A tool's medians over the rounds."""

    def __init__(self, samples):
        self.wall = statistics.median(s.wall for s in samples)
        self.wall_range = (min(s.wall for s in samples), max(s.wall for s in samples))
        self.cpu = statistics.median(s.cpu for s in samples)
        self.rss_kib = statistics.median(s.rss_kib for s in samples)


def rounds(tools, runs, check_round=None):
    """Runs each tool once to warm the caches, then `runs` rounds, each running every tool once
    in turn; check_round(samples of the round) looks at each round's outputs. Returns each
    tool's Figures."""
    for _, run in tools:
        run()
    samples = {name: [] for name, _ in tools}
    for _ in range(runs):
        this_round = {name: run() for name, run in tools}
        if check_round:
            check_round(this_round)
        for name, sample in this_round.items():
            samples[name].append(sample)
    return {name: Figures(runs) for name, runs in samples.items()}


def measure_row(bench, row, name, what, runs, keep, board_format):
    """Makes the row's board bench.scratch/name (what it holds: what), or keeps the one a
    former --keep run left, runs the row's rounds, then removes its outputs and, unless keep,
    its board; returns each tool's Figures."""
    boards.ensure(bench.scratch, name, what, row.make, keep, board_format)
    try:
        return rounds(row.tools(), runs, row.check_round)
    finally:
        row.cleanup()
        if not keep:
            boards.discard(bench.scratch, name)


def print_table(title, figures):
    first = next(iter(figures))
    print(f"\n{title}")
    print(f"| tool | wall s | wall s, least - most | CPU s | {first} / tool, wall | "
          f"{first} / tool, CPU | peak MiB |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    own = figures[first]
    for name, figure in figures.items():
        wall = f"{own.wall / figure.wall:.2f}" if name != first and figure.wall > 0 else "-"
        cpu = f"{own.cpu / figure.cpu:.2f}" if name != first and figure.cpu > 0 else "-"
        least, most = figure.wall_range
        print(f"| {name} | {figure.wall:.4f} | {least:.4f} - {most:.4f} | {figure.cpu:.4f} | "
              f"{wall} | {cpu} | {figure.rss_kib / 1024:.1f} |")


def mask_times(report):
    """The report's bytes with its dates and times masked."""
    return REPORT_TIME.sub(b"HH:MM:SS", REPORT_DATE.sub(b"MM-DD-YYYY", report))


def goal_line(label, value, goal, unit=""):
    verdict = "met" if value <= goal else "NOT met"
    return f"  {label}: {value:.2f}{unit} (goal <= {goal}{unit}) {verdict}"
