"""The benchmark's boards: the files of one directory and their listing, and boards of many
areas (a board file, a listing per area outside its directory, the area directories side by
side in one folder). Every board is made from its numbers alone, so the same arguments make
the same board."""

import os
import shutil
import sys
import time
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

EXTENSIONS = ["ZIP", "ARC", "EXE", "TXT", "LZH", "COM", "DOC", "GIF"]
BOARD_FILE = "BOARD.TXT"
LISTS = "LISTS"
AREAS = "AREAS"
# One file in UNLISTED_EVERY of an area is an upload its listing does not name yet.
UNLISTED_EVERY = 20


def file_name(i):
    return f"U{i:07d}.{EXTENSIONS[i % len(EXTENSIONS)]}"


def file_size(i):
    return (i * 7919) % 2_000_000


def file_mtime(i):
    # Spread over 1990 to 2019, so the date conversion sees many days.
    return 631_152_000 + (i * 2_654_435_761) % (30 * 365 * 86_400)


def item_line(name, size, mtime, i):
    """A listing's line in the real format: the name in 12 columns, size, date, description."""
    stamp = time.strftime("%m-%d-%y", time.localtime(mtime))
    return f"{name:<12}{size:>9}  {stamp}  Upload {i} of the callers\r\n"


def listing_line(i):
    return item_line(file_name(i), file_size(i), file_mtime(i), i)


def create_files(board, first, end):
    """Sparse files first .. end-1 (the size costs no disk) in the existing directory board."""
    directory = os.open(board, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
        for i in range(first, end):
            fd = os.open(file_name(i), flags, 0o644, dir_fd=directory)
            os.ftruncate(fd, file_size(i))
            stamp = file_mtime(i)
            os.utime(fd, (stamp, stamp))
            os.close(fd)
    finally:
        os.close(directory)


def workers_for(items, per_worker):
    """Worker processes for a board's creates: they serialise on each directory's lock, yet a
    few workers still halve the time."""
    return max(1, min(8, os.cpu_count() or 1, items // per_worker))


class AreaBoard:
    """A board of areas under root: root/BOARD.TXT names area TAG's listing root/LISTS/TAG.BBS
    and its directory root/AREAS/TAG, every path absolute, as a sysop's cron line names them."""

    def __init__(self, root, count):
        self.root = Path(root)
        self.tags = [f"A{k + 1:03d}" for k in range(count)]
        self.board_file = self.root / BOARD_FILE
        self.areas = self.root / AREAS

    def listing(self, tag):
        return self.root / LISTS / f"{tag}.BBS"

    def directory(self, tag):
        return self.areas / tag

    def make_folders(self):
        (self.root / LISTS).mkdir(parents=True)
        for tag in self.tags:
            self.directory(tag).mkdir(parents=True)

    def write_board_file(self):
        lines = ["# tag   listing   directory\n"]
        lines += [f"{tag:<8}{self.listing(tag)}  {self.directory(tag)}\n" for tag in self.tags]
        self.board_file.write_text("".join(lines))


def create_area(board, k, per_area):
    """Area k of a board of sparse files: files k*per_area .. (k+1)*per_area-1, its listing
    naming all but one in UNLISTED_EVERY."""
    tag = board.tags[k]
    first, end = k * per_area, (k + 1) * per_area
    create_files(board.directory(tag), first, end)
    with open(board.listing(tag), "w", newline="") as listing:
        listing.writelines(listing_line(i) for i in range(first, end)
                           if i % UNLISTED_EVERY != UNLISTED_EVERY // 3)


def unlisted_count(areas, per_area):
    return sum(1 for i in range(areas * per_area) if i % UNLISTED_EVERY == UNLISTED_EVERY // 3)


def create_area_board(root, areas, per_area):
    """A board of `areas` areas of `per_area` sparse files each; returns its AreaBoard."""
    board = AreaBoard(root, areas)
    board.make_folders()
    with ProcessPoolExecutor(workers_for(areas * per_area, 10_000)) as pool:
        for part in [pool.submit(create_area, board, k, per_area) for k in range(areas)]:
            part.result()
    board.write_board_file()
    return board


def ensure(scratch, name, what, make, keep, board_format):
    """The board scratch/name, made by make(path) unless keep and a board of this format is
    there from a former run; what says what it holds while it is made."""
    board = scratch / name
    stamp = scratch / f"{name}.ready"
    if keep and stamp.exists() and stamp.read_text() == board_format and board.is_dir():
        return board
    stamp.unlink(missing_ok=True)
    if board.exists():
        shutil.rmtree(board)
    started = time.monotonic()
    print(f"creating {what} in {board} ...", file=sys.stderr, flush=True)
    make(board)
    stamp.write_text(board_format)
    print(f"  {time.monotonic() - started:.1f} s", file=sys.stderr, flush=True)
    return board


def discard(scratch, name):
    """Removes the board scratch/name and its stamp."""
    shutil.rmtree(scratch / name, ignore_errors=True)
    (scratch / f"{name}.ready").unlink(missing_ok=True)
