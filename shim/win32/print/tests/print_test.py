#!/usr/bin/python3
"""The print module seen from outside: the fixture runs as separate processes and
its PDF files are read with poppler's pdfinfo, pdftotext and pdftoppm."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

FIXTURE = None
TMP_ROOT = None


class PrintTest(unittest.TestCase):
    def setUp(self):
        os.makedirs(TMP_ROOT, exist_ok=True)
        self.dir = tempfile.mkdtemp(prefix="print_", dir=TMP_ROOT)
        self.out = os.path.join(self.dir, "out")
        self.data = os.path.join(self.dir, "data")
        os.makedirs(self.data)
        self.env = dict(os.environ)
        self.env.pop("MVL_PRINTERS", None)
        self.env.update({
            "MVL_WIN32_RUNTIME": os.path.join(self.dir, "rt"),
            "MVL_DATA_ROOT": self.data,
            "MVL_PRINT_DIR": self.out,
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
            "DISPLAY": "",
        })

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_fixture(self, *args, env=None, check=True):
        r = subprocess.run([FIXTURE, *map(str, args)], env=env or self.env, capture_output=True, text=True,
                           timeout=60)
        if check:
            self.assertEqual(r.returncode, 0, f"{args}: {r.stdout} {r.stderr}")
        return r

    def tool(self, *args):
        r = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, f"{args}: {r.stderr}")
        return r.stdout

    def pdfs(self):
        return sorted(glob.glob(os.path.join(self.out, "*")))

    def only_pdf(self):
        files = self.pdfs()
        self.assertEqual(len(files), 1, files)
        self.assertTrue(files[0].endswith(".pdf"), files)
        return files[0]

    def info(self, pdf):
        text = self.tool("pdfinfo", pdf)
        pages = int(re.search(r"^Pages:\s+(\d+)", text, re.M).group(1))
        w, h = map(float, re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", text, re.M).groups())
        return pages, w * 25.4 / 72, h * 25.4 / 72

    def page_text(self, pdf, page):
        return self.tool("pdftotext", "-layout", "-f", str(page), "-l", str(page), pdf, "-")

    def test_printers_listed_default_first_and_unknown_refused(self):
        lines = self.run_fixture("enum").stdout.splitlines()
        self.assertEqual(lines, ["MvlScope PDF|MvlPdf|LPT1:|1|MvlScope PDF",
                                 "FTP644 Thermal|FTP644|COM1:|0|FTP644 Thermal",
                                 "default MvlScope PDF"])
        self.assertEqual(self.run_fixture("open", "No Such Printer").stdout.split(), ["0", "1801"])
        self.assertEqual(self.run_fixture("open", "ftp644 thermal").stdout.split(), ["1", "0"])
        # Opening the thermal printer leaves its driver's file in the Windows directory.
        with open(os.path.join(self.data, "WINDOWS", "FtpI644.ini"), newline="") as f:
            self.assertIn("Series=", f.read())

    def test_landscape_job_of_three_pages_with_a_stretched_picture(self):
        self.run_fixture("pages", "MvlScope PDF", 3, 0, 2)
        pdf = self.only_pdf()
        pages, w, h = self.info(pdf)
        self.assertEqual(pages, 3)
        self.assertAlmostEqual(w, 297, delta=0.5)
        self.assertAlmostEqual(h, 210, delta=0.5)
        for p in (1, 2, 3):
            text = self.page_text(pdf, p)
            self.assertEqual(re.findall(r"Page \d", text), [f"Page {p}"], text)
        # The 640 x 480 picture drawn at (300, 300) device pixels, 1920 x 1440, at 300 dpi.
        self.tool("pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-png", pdf, os.path.join(self.dir, "p"))
        im = Image.open(glob.glob(os.path.join(self.dir, "p*.png"))[0]).convert("RGB")
        self.assertEqual(im.size[0], 3508)
        self.assertIn(im.size[1], (2480, 2481))
        quadrants = {(0, 0): (255, 0, 0), (1, 0): (0, 255, 0), (0, 1): (0, 0, 255), (1, 1): (255, 255, 0)}
        for (qx, qy), colour in quadrants.items():
            x0, y0 = 300 + qx * 960, 300 + qy * 720
            for x, y in ((x0 + 2, y0 + 2), (x0 + 480, y0 + 360), (x0 + 957, y0 + 717)):
                self.assertEqual(im.getpixel((x, y)), colour, (qx, qy, x, y))
        for x, y in ((297, 1000), (2223, 1000), (1000, 297), (1000, 1743)):
            self.assertEqual(im.getpixel((x, y)), (255, 255, 255), (x, y))
        # Page 2: a 2 x 2 DIB section (bottom-up rows) stretched to 400 x 400 at (300, 300).
        self.tool("pdftoppm", "-r", "300", "-f", "2", "-l", "2", "-png", pdf, os.path.join(self.dir, "q"))
        im = Image.open(glob.glob(os.path.join(self.dir, "q*.png"))[0]).convert("RGB")
        cells = {(400, 400): (255, 0, 255), (600, 400): (0, 255, 255), (400, 600): (0, 0, 0),
                 (600, 600): (255, 255, 255), (1000, 1000): (255, 255, 255)}
        for at, colour in cells.items():
            self.assertEqual(im.getpixel(at), colour, at)
        self.assertEqual(im.getpixel((302, 302)), (255, 0, 255))

    def test_aborted_job_leaves_no_file(self):
        self.run_fixture("pages", "MvlScope PDF", 3, 1)
        self.assertEqual(self.pdfs(), [])

    def test_thermal_banner_page_and_capabilities(self):
        caps = self.run_fixture("caps", "FTP644 Thermal", 2, 256, 32765, 1041).stdout.split()
        caps = dict(zip(caps[::2], map(int, caps[1::2])))
        self.assertEqual((caps["HORZSIZE"], caps["VERTSIZE"]), (3276, 104))
        self.assertEqual((caps["HORZRES"], caps["VERTRES"]), (round(3276.5 / 25.4 * 300), round(104.1 / 25.4 * 300)))
        self.assertEqual((caps["LOGPIXELSX"], caps["LOGPIXELSY"], caps["NUMCOLORS"]), (300, 300, 2))
        pages, w, h = self.info(self.only_pdf())
        self.assertEqual(pages, 1)
        self.assertAlmostEqual(w, 3276.5, delta=0.1)
        self.assertAlmostEqual(h, 104.1, delta=0.1)
        caps = self.run_fixture("caps", "MvlScope PDF").stdout.split()
        self.assertEqual(caps[caps.index("NUMCOLORS") + 1], "-1")

    def test_stored_defaults_are_shared_and_journalled(self):
        before = self.run_fixture("getdefaults", "FTP644 Thermal").stdout.split()
        self.assertEqual(before[before.index("orientation") + 1], "1")
        self.assertEqual(before[before.index("extra") + 1], "8")
        self.run_fixture("setdefaults", "FTP644 Thermal", 2, 256, 32765, 1041)
        after = self.run_fixture("getdefaults", "FTP644 Thermal").stdout
        got = dict(re.findall(r"(orientation|paper|length|width|dither) (\d+)", after))
        self.assertEqual((got["orientation"], got["paper"], got["length"], got["width"], got["dither"]),
                         ("2", "256", "32765", "1041", "1"))
        with open(os.path.join(self.dir, "rt", "journal.log")) as f:
            journal = f.read()
        self.assertRegex(journal, r"SetPrinter FTP644 Thermal orientation=2 paper=256 length=32765 width=1041")
        # A DC made without settings takes the stored ones.
        caps = self.run_fixture("caps", "FTP644 Thermal").stdout.split()
        self.assertEqual(caps[caps.index("HORZSIZE") + 1], "3276")
        # The other printer kept its own.
        other = self.run_fixture("getdefaults", "MvlScope PDF").stdout.split()
        self.assertEqual(other[other.index("orientation") + 1], "1")

    def test_no_printers(self):
        env = dict(self.env, MVL_PRINTERS="")
        self.assertEqual(self.run_fixture("enum", env=env).stdout.splitlines(), ["default (none)"])
        self.assertEqual(self.run_fixture("dc", "MvlScope PDF", env=env).stdout.split(), ["0"])
        self.assertEqual(self.run_fixture("open", "MvlScope PDF", env=env).stdout.split(), ["0", "1801"])
        self.assertEqual(self.run_fixture("prn", env=env, check=False).returncode, 10)
        self.assertEqual(self.pdfs(), [])

    def test_prn_form_feed_starts_a_page(self):
        self.run_fixture("prn")
        pdf = self.only_pdf()
        self.assertTrue(os.path.basename(pdf).startswith("MvlScope_PDF-"), pdf)
        self.assertEqual(self.info(pdf)[0], 2)
        first = [l.strip() for l in self.page_text(pdf, 1).splitlines() if l.strip()]
        second = [l.strip() for l in self.page_text(pdf, 2).splitlines() if l.strip()]
        self.assertEqual(first, [f"first {k}" for k in range(1, 41)])
        self.assertEqual(second, [f"second {k}" for k in range(1, 11)])

    def test_prn_full_page_continues_on_the_next(self):
        lines = [f"line {k}" for k in range(1, 71)]
        with open(os.path.join(self.data, "long.txt"), "w", newline="") as f:
            f.write("".join(l + "\r\n" for l in lines))
        self.run_fixture("printfile", "MvlScope PDF", "C:\\long.txt")
        pdf = self.only_pdf()
        self.assertEqual(self.info(pdf)[0], 2)
        pages = [[l.strip() for l in self.page_text(pdf, p).splitlines() if l.strip()] for p in (1, 2)]
        self.assertEqual(pages, [lines[:66], lines[66:]])

    def test_text_file_on_a_printer_by_port_or_name(self):
        with open(os.path.join(self.data, "report.txt"), "w", newline="") as f:
            f.write("Report line one\r\n\tindented\r\n")
        self.run_fixture("printfile", "lpt1", "C:\\report.txt")
        pdf = self.only_pdf()
        self.assertTrue(os.path.basename(pdf).startswith("MvlScope_PDF-"), pdf)
        text = self.page_text(pdf, 1)
        self.assertIn("Report line one", text)
        self.assertIn("indented", text)
        os.remove(pdf)
        self.assertEqual(self.run_fixture("printfile", "lpt2", "C:\\report.txt", check=False).returncode, 1)
        self.assertEqual(self.run_fixture("printfile", "lpt1", "C:\\missing.txt", check=False).returncode, 2)
        self.assertEqual(self.pdfs(), [])
        self.run_fixture("printfile", "FTP644 Thermal", "C:\\report.txt")
        self.assertTrue(os.path.basename(self.only_pdf()).startswith("FTP644_Thermal-"))


if __name__ == "__main__":
    FIXTURE = os.path.abspath(sys.argv[1])
    TMP_ROOT = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
