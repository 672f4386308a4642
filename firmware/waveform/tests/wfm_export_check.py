#!/usr/bin/python3
"""Reads the fixture's spreadsheet and MathCad exports back with Python's csv module
and checks them against the waveforms the fixture made: sample i of frame f holds
10*i + 1000*f, scaled by 0.5 with offset 0.25; the sample interval is 1 ms.

usage: wfm_export_check.py <fixture> <scratch folder>
"""
import csv
import math
import os
import shutil
import subprocess
import sys
import unittest

FIXTURE, SCRATCH = sys.argv[1], sys.argv[2]
FILES = {}


def value(i, frame=0):
    return (10 * i + 1000 * frame) * 0.5 + 0.25


def rows(name, delimiter):
    with open(FILES[name], newline="") as f:
        return list(csv.reader(f, delimiter=delimiter))


def lines(name):
    with open(FILES[name]) as f:
        return f.read().split("\n")


class Spreadsheet(unittest.TestCase):
    def test_first_line_starts_with_the_record_length_cells_then_time_and_value(self):
        r = rows("csv3", ",")
        self.assertEqual(len(r), 3)
        self.assertEqual(r[0][:3], ["Record Length", "3", "Points"])
        self.assertEqual(len(r[0]), 5)
        self.assertEqual([r[1][0], float(r[1][1]), r[1][2]], ["Sample Interval", 0.001, "s"])
        self.assertEqual([r[2][0], r[2][1], r[2][2]], ["Trigger Point", "1", "Samples"])
        for i, row in enumerate(r):
            self.assertAlmostEqual(float(row[3]), (i - 1) * 1e-3, places=12)
            self.assertEqual(float(row[4]), value(i))

    def test_nan_is_na_and_its_time_cell_stays(self):
        r = rows("nan", ",")
        self.assertEqual(len(r), 5)
        self.assertEqual(r[2][4], "#N/A")
        self.assertAlmostEqual(float(r[2][3]), 0.002, places=12)
        self.assertEqual([float(r[i][4]) for i in (0, 1, 3, 4)], [0.25, 0.75, 1.75, 2.25])
        self.assertEqual([r[3][0], float(r[3][1]), r[3][2]], ["Trigger Time", 0.25e-3, "s"])
        self.assertEqual(r[4][:4], ["", "", "", r[4][3]], "an empty label, quoted")

    def test_four_frames_repeat_the_record_with_the_frame_count_on_the_sixth_line(self):
        r = rows("txt4", "\t")
        self.assertEqual(len(r), 24)
        self.assertEqual(r[0][:3], ["Record Length", "6", "Points"])
        self.assertEqual(r[4][0], "seg")
        self.assertEqual(r[5][:3], ["Trevanish Count", "4", "Frames"])
        for k, row in enumerate(r):
            frame, i = divmod(k, 6)
            self.assertEqual(len(row), 5, k)
            self.assertAlmostEqual(float(row[3]), i * 1e-3, places=12)
            self.assertEqual(float(row[4]), value(i, frame), k)
            if k > 5:
                self.assertEqual(row[:3], ["", "", ""], k)

    def test_one_frame_leaves_the_frame_count_cells_empty(self):
        r = rows("txt1", "\t")
        self.assertEqual(len(r), 6)
        self.assertEqual(r[5][:3], ["", "", ""])
        self.assertEqual([float(row[4]) for row in r], [value(i, 1) for i in range(6)], "the second frame")

    def test_points_beyond_the_record_are_cut_and_a_reversed_range_swapped(self):
        r = rows("cut", ",")
        self.assertEqual(r[0][:3], ["Record Length", "499", "Points"])
        self.assertEqual(len(r), 499)
        self.assertEqual(float(r[0][4]), value(1))
        self.assertEqual(float(r[-1][4]), value(499))
        self.assertEqual(r[2][:3], ["Trigger Point", "-1", "Samples"], "counted from the first point written")


class MathCad(unittest.TestCase):
    def test_wave_dat_gets_its_header_in_wave_hdr_dat(self):
        self.assertEqual(os.path.basename(FILES["mathcad_hdr"]), "wave_hdr.dat")
        self.assertEqual(os.path.dirname(FILES["mathcad_hdr"]), os.path.dirname(FILES["mathcad"]))
        data = lines("mathcad")
        self.assertEqual(data[-1], "", "every value ends its line")
        self.assertEqual([float(v) for v in data[:-1]], [value(i) for i in range(6)])
        header = lines("mathcad_hdr")
        self.assertEqual(header[:3], ["6", "0.001", "2"])
        self.assertEqual(float(header[3]), 0.25e-3)
        self.assertEqual(header[4:], [""], "no frame count for one frame")

    def test_frames_follow_each_other_and_the_header_counts_them(self):
        data = [float(v) for v in lines("mathcad4")[:-1]]
        self.assertEqual(data, [value(i, f) for f in range(4) for i in range(6)])
        header = lines("mathcad4_hdr")
        self.assertEqual(header[:3], ["6", "0.001", "0"])
        self.assertEqual(float(header[3]), 0.25e-3)
        self.assertEqual(header[4:], ["4", ""])


class CountMatrix(unittest.TestCase):
    def test_spreadsheet_holds_the_count_matrix_after_its_info_cells(self):
        r = rows("zvh", ",")
        self.assertEqual(len(r), 4)
        self.assertEqual(r[0][:2], ["Total Rows", "4"])
        self.assertEqual(r[1][0], "Top Row ")
        self.assertAlmostEqual(float(r[1][1]), -4e-6, places=9)
        self.assertEqual(r[3][:2], ["Total Columns", "3"])
        self.assertEqual(float(r[2][1]), 2e-6, "row increment")
        self.assertEqual([[int(c) for c in row[2:]] for row in r],
                         [[1000 * h + v for v in range(3)] for h in range(4)])

    def test_mathcad_holds_the_matrix_and_its_sizes(self):
        r = rows("zvhmathcad", "\t")
        self.assertEqual([[int(c) for c in row] for row in r], [[1000 * h + v for v in range(3)] for h in range(4)])
        header = lines("zvhmathcad_hdr")
        self.assertEqual(len(header), 7)
        self.assertEqual((int(header[0]), float(header[1]), int(header[2]), float(header[3]), int(header[4])),
                         (4, 2e-6, 3, 0.125, 2))
        self.assertEqual(float(header[5]), 0.0)


def main():
    root = os.path.join(SCRATCH, "wfm_export_%d" % os.getpid())
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    try:
        done = subprocess.run([FIXTURE, root], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            sys.stderr.write(done.stdout + done.stderr)
            return 1
        for line in done.stdout.splitlines():
            name, path = line.split("\t")
            FILES[name] = path
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
