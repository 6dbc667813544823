#!/usr/bin/env python3
"""Tests of the board and copies rows of bench/run on small boards: the generators, the
peers' runs (the loop of single runs, fdfind, jdupes), the report and group comparisons, and,
when the velto binary (VELTO_BINARY, default build/release/velto) has the options, the board
runs themselves. No timing is asserted."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path
from types import SimpleNamespace

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
sys.path.insert(0, str(Path(__file__).resolve().parent))
import board_row  # noqa: E402
import boards  # noqa: E402
import copies_row  # noqa: E402
import rows  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
VELTO = Path(os.environ.get("VELTO_BINARY", ROOT / "build" / "release" / "velto"))


class LocalBench:
    """bench/run's Bench as far as the rows use it: the velto binary, a scratch directory and
    a measured run."""

    def __init__(self, scratch, velto=VELTO):
        self.scratch = scratch
        self.velto = velto

    def measure(self, command, cwd, stdout=subprocess.DEVNULL):
        started = time.monotonic()
        child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout,
                                 stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        return SimpleNamespace(status=status, wall=time.monotonic() - started,
                               cpu=usage.ru_utime + usage.ru_stime, rss_kib=usage.ru_maxrss)


def has_options(*options):
    """Whether the velto binary makes board runs with these options."""
    if not VELTO.exists():
        return False
    scratch = Path(tempfile.mkdtemp(prefix="velto-bench-probe."))
    try:
        return rows.unavailable(VELTO, scratch, list(options)) is None
    finally:
        shutil.rmtree(scratch)


def block(directory, lines, stamp=b"01-04-2027    02:30:00"):
    dashes = b"-" * 80 + b"\r\n"
    return (stamp + b"\r\nDOS Directory                  - " + directory + b"\r\n" + dashes
            + b"".join(line + b"\r\n" for line in lines) + dashes + b"Report Completed - "
            + stamp + b"\r\n \r\n")


BOARD_BLOCK = (b"01-04-2027    02:31:00\r\nBoard Areas                    - /B/BOARD.TXT\r\n"
               b"Areas Checked                  - 2 of 2\r\n" + b"-" * 80 + b"\r\nNothing Failed"
               b"\r\n" + b"-" * 80 + b"\r\nReport Completed - 01-04-2027    02:31:01\r\n \r\n")


class Workspace(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="velto-bench-rows."))
        self.addCleanup(shutil.rmtree, self.scratch)


class RowsSkip(Workspace):
    """A row is skipped, with why, when velto lacks its options or its board run fails."""

    def fake_velto(self, help_text, status):
        velto = self.scratch / "velto"
        velto.write_text(f"#!/bin/sh\n[ \"$1\" = --help ] && echo '{help_text}' && exit 0\n"
                         f"echo 'velto: no board run here' >&2\nexit {status}\n")
        velto.chmod(0o755)
        return velto

    def test_why_a_velto_cannot_make_the_board_run(self):
        cases = [("usage: velto [--missing] LISTING DIRECTORY REPORT", 0, ["--areas"],
                  "this velto has no --areas"),
                 ("velto --areas BOARD REPORT", 0, ["--areas", "--duplicates"],
                  "this velto has no --duplicates"),
                 ("velto --areas BOARD REPORT", 5, ["--areas"],
                  "velto --areas on a board of one area fails (status 5: velto: no board run "
                  "here)"),
                 ("velto --duplicates --areas BOARD REPORT", 0, ["--areas", "--duplicates"],
                  None)]
        for help_text, status, options, why in cases:
            with self.subTest(help_text=help_text, status=status):
                velto = self.fake_velto(help_text, status)
                self.assertEqual(rows.unavailable(velto, self.scratch, options), why)
                self.assertFalse((self.scratch / "probe").exists())

    def test_a_board_run_without_the_copies_section_skips_the_copies_row(self):
        velto = self.fake_velto("velto --duplicates --areas BOARD REPORT", 0)
        why = rows.unavailable(velto, self.scratch, ["--areas", "--duplicates"],
                               copies_row.probe_groups)
        self.assertEqual(why, "velto --areas --duplicates on a board of one area: no section "
                         f"\"{copies_row.TITLE}\" in the report")
        probe = section({frozenset(("A001", name) for name in rows.PROBE_FILES)})
        self.assertIsNone(copies_row.probe_groups(probe))
        self.assertIn("groups of copies are []", copies_row.probe_groups(section(set())))


class ReportComparison(unittest.TestCase):
    loop = (block(b"/A/A001", [b"U0000001.ZIP        1000  01/04/27  11:17a  "])
            + block(b"/A/A002", [b"U0000002.ZIP        2000  02/05/98  01:02p  "]))

    def test_the_loops_blocks_then_a_board_block_of_other_times_are_equal(self):
        board = rows.mask_times(self.loop).replace(b"MM-DD-YYYY", b"12-31-2026") + BOARD_BLOCK
        self.assertIsNone(board_row.compare_reports(self.loop, board))

    def test_entry_dates_and_times_are_not_masked(self):
        changed = self.loop.replace(b"02/05/98  01:02p", b"02/05/98  01:03p") + BOARD_BLOCK
        self.assertIn("line 11", board_row.compare_reports(self.loop, changed))

    def test_a_missing_or_a_second_board_block_is_a_difference(self):
        for board in (self.loop, self.loop + BOARD_BLOCK + BOARD_BLOCK,
                      self.loop + block(b"/A/A003", [])):
            with self.subTest(board=board[-60:]):
                self.assertIn("board block", board_row.compare_reports(self.loop, board))

    def test_a_report_that_ends_early_or_an_empty_loop_is_a_difference(self):
        first_block = self.loop[:self.loop.index(b" \r\n") + 3]
        self.assertIn("ends within", board_row.compare_reports(self.loop, first_block))
        self.assertIn("no report", board_row.compare_reports(b"", BOARD_BLOCK))


class AreaBoardAndPeers(Workspace):
    areas, per_area = 3, 40

    def make(self):
        return boards.create_area_board(self.scratch / "board", self.areas, self.per_area)

    def test_board_file_names_each_areas_listing_and_directory(self):
        board = self.make()
        lines = board.board_file.read_text().splitlines()
        self.assertTrue(lines[0].startswith("#"))
        for tag, line in zip(board.tags, lines[1:], strict=True):
            self.assertEqual(line.split(), [tag, str(board.listing(tag)),
                                            str(board.directory(tag))])
            self.assertEqual(len(list(board.directory(tag).iterdir())), self.per_area)
            self.assertNotEqual(board.listing(tag).parent, board.directory(tag))
        listed = sum(len(board.listing(tag).read_bytes().splitlines()) for tag in board.tags)
        self.assertEqual(listed + boards.unlisted_count(self.areas, self.per_area),
                         self.areas * self.per_area)
        self.assertEqual(boards.unlisted_count(200, 500), 5000)

    @unittest.skipUnless(VELTO.exists() and shutil.which("fdfind"), "no velto or no fdfind")
    def test_the_loop_reports_every_area_and_fd_lists_every_file(self):
        row = board_row.BoardRow(LocalBench(self.scratch), self.scratch / "board", self.areas,
                                 self.per_area)
        row.make(row.board.root)
        row.check_command_tail()
        self.assertEqual(row.run_loop().status, 0)
        report = row.report(board_row.LOOP_REPORT).read_bytes()
        self.assertEqual(report.count(b"Report Completed"), self.areas)
        new = [line for line in report.splitlines() if line.startswith(b"U")]
        self.assertEqual(len(new), boards.unlisted_count(self.areas, self.per_area))
        self.assertEqual(row.run_fd().status, 0)
        found = row.fd_output.read_text().splitlines()
        self.assertEqual(len(found), self.areas * self.per_area)

    @unittest.skipUnless(has_options("--areas") and shutil.which("fdfind"),
                         "velto has no --areas, or no fdfind")
    def test_the_board_runs_report_is_the_loops(self):
        row = board_row.BoardRow(LocalBench(self.scratch), self.scratch / "board", self.areas,
                                 self.per_area)
        row.make(row.board.root)
        figures = rows.rounds(row.tools(), 1, row.check_round)
        self.assertEqual(set(figures), {"velto --areas", "loop", "fdfind"})
        self.assertEqual(len(board_row.goal_lines(figures)), 4)


def section(groups, title=copies_row.TITLE):
    """A copies section in velto's layout, the groups in order of their first file."""
    lines = [title, copies_row.DASHES]
    for group in sorted(sorted(group) for group in groups):
        first = group[0]
        for n, (tag, name) in enumerate(group):
            line = f"{tag:<16}{name:<12}  {1024 * (n + 1):>10}"
            lines.append(line + (f"  same as {first[0]} {first[1]}" if n else ""))
    lines += [] if groups else [copies_row.NOTHING]
    lines.append(copies_row.DASHES)
    return ("\r\n".join(["01-04-2027    02:30:00", "Board Areas - /B"] + lines)
            + "\r\nReport Completed\r\n \r\n").encode()


class CopiesComparison(unittest.TestCase):
    groups = {frozenset({("A001", "U0000001.ZIP"), ("A002", "C0000000.ZIP")}),
              frozenset({("A001", "U0000007.ZIP"), ("A003", "C0000001.ZIP"),
                         ("A002", "C0000002.ZIP")})}

    def test_velto_section_parses_into_its_groups(self):
        self.assertEqual(copies_row.velto_groups(section(self.groups)), self.groups)
        self.assertEqual(copies_row.velto_groups(section(set())), set())

    def test_a_malformed_or_missing_section_is_refused(self):
        broken = section(self.groups).replace(b"same as A001 U0000007.ZIP",
                                              b"same as A009 U0000007.ZIP")
        for report in (broken, section(self.groups, title="Other"),
                       section(self.groups)[:-40]):
            with self.subTest(report=report[-50:]):
                with self.assertRaises(ValueError):
                    copies_row.velto_groups(report)

    def test_jdupes_output_parses_into_its_groups(self):
        text = ("/x/AREAS/A001/U0000001.ZIP\n/x/AREAS/A002/C0000000.ZIP\n\n"
                "/x/AREAS/A002/C0000002.ZIP\n/x/AREAS/A003/C0000001.ZIP\n"
                "/x/AREAS/A001/U0000007.ZIP\n\n")
        self.assertEqual(copies_row.jdupes_groups(text), self.groups)

    def test_a_difference_names_both_sides(self):
        self.assertIsNone(copies_row.difference("velto", self.groups, "jdupes", self.groups))
        one = {next(iter(self.groups))}
        message = copies_row.difference("velto", one, "jdupes", self.groups)
        self.assertIn("velto found 1 groups, jdupes 2", message)


class CopiesBoard(Workspace):
    layout = copies_row.Layout(areas=4, per_area=30, single=6, double=2)

    def make(self):
        return copies_row.create_copies_board(self.scratch / "board", self.layout)

    def test_copies_lie_in_other_areas_and_near_copies_differ_in_the_last_byte(self):
        board = self.make()
        groups = self.layout.expected_groups(board.tags)
        self.assertEqual(len(groups), 8)
        self.assertEqual(sum(len(group) for group in groups), 8 + 10)
        for group in groups:
            (first,) = [tag for tag, name in group if name.startswith("U")]
            self.assertNotIn(first, [tag for tag, name in group if name.startswith("C")])
            contents = {(board.directory(tag) / name).read_bytes() for tag, name in group}
            self.assertEqual(len(contents), 1)
        near = self.layout.near_copy_of(29)
        ours = (board.directory("A001") / boards.file_name(29)).read_bytes()
        theirs = (board.directory("A002") / boards.file_name(near)).read_bytes()
        self.assertEqual((len(ours), ours[:-1]), (len(theirs), theirs[:-1]))
        self.assertNotEqual(ours, theirs)
        sizes = [len(self.layout.original_bytes(i)) for i in range(self.layout.originals)]
        self.assertTrue(all(1024 <= size <= 32768 for size in sizes))
        self.assertLess(len(set(sizes)), len(sizes))

    @unittest.skipUnless(shutil.which("jdupes"), "no jdupes")
    def test_jdupes_finds_the_groups_the_board_was_made_with(self):
        board = self.make()
        output = subprocess.run(["jdupes", "-r", str(board.areas)], capture_output=True,
                                text=True, check=True).stdout
        self.assertEqual(copies_row.jdupes_groups(output),
                         self.layout.expected_groups(board.tags))

    @unittest.skipUnless(has_options("--areas", "--duplicates") and shutil.which("jdupes"),
                         "velto has no --areas --duplicates, or no jdupes")
    def test_velto_and_jdupes_find_the_same_groups(self):
        row = copies_row.CopiesRow(LocalBench(self.scratch), self.scratch / "board",
                                   self.layout)
        row.make(row.board.root)
        figures = rows.rounds(row.tools(), 1, row.check_round)
        self.assertEqual(set(figures), {"velto --duplicates", "jdupes -r"})


if __name__ == "__main__":
    unittest.main()
