"""Under a locale whose decimal mark is a comma (as the window runs for much of Europe), every
answer and every file is the same, byte for byte, as under the C locale."""
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from bridge import Bridge  # noqa: E402
from fixtures import main, sample_document, temp_folder  # noqa: E402

COMMA = "nb_NO.UTF-8"
KINDS = ["pin_xlsx", "pin_html", "sched_xlsx", "sched_html", "xlsx", "html", "order_xlsx", "order_html",
         "order_csv"]


def have_locale(name):
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    wanted = name.lower().replace("utf-8", "utf8")
    return any(l.lower().replace("utf-8", "utf8") == wanted for l in listed)


def book_parts(path):
    """The members of a workbook, less its creation time stamp (docProps/core.xml)."""
    with zipfile.ZipFile(path) as z:
        return {n: z.read(n) for n in z.namelist() if n != "docProps/core.xml"}


@unittest.skipUnless(have_locale(COMMA), COMMA + " is not installed (scripts/setup makes it)")
class CommaLocaleTest(unittest.TestCase):
    def setUp(self):
        self.tmp = temp_folder("tolvik-locale-")
        self.bridges = {}
        for name, locale in (("c", "C"), ("comma", COMMA)):
            (self.tmp / name / "out").mkdir(parents=True)
            self.bridges[name] = Bridge(self.tmp / name / "data", env={"LC_ALL": locale, "LANG": locale})
            self.bridges[name].call("keyways")

    def tearDown(self):
        for bridge in self.bridges.values():
            code, err = bridge.close()
            self.assertEqual(code, 0, err)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def both(self, op, *args, answers=None):
        """The raw answer lines of both runners to the same request."""
        out = {}
        for name, bridge in self.bridges.items():
            a = None if answers is None else [str(self.tmp / name / "out" / x) for x in answers]
            out[name] = bridge.request(op, *args, answers=a)
        return out["c"], out["comma"]

    def test_design_answers_are_the_same(self):
        system = sample_document()["system"]
        c, comma = self.both("build", system)
        self.assertIn("result", c)
        self.assertEqual(c, comma)
        # Every master wafer keeps its length: 0.03 in, not 0.
        self.assertEqual([m["inches"] for m in comma["result"]["kit"]["masters"]], [0.03, 0.06, 0.09, 0.12])
        for op, args in (("auto_plan", (system, {"2": 8, "3": 4})), ("blade", ("SC1", [2, 4, 1, 3, 0]))):
            c, comma = self.both(op, *args)
            self.assertIn("result", c, op)
            self.assertEqual(c, comma, op)

    def test_keyway_numbers_typed_as_text_are_read(self):
        table = {"MY1": {"name": "Mine", "pins": "5", "dmin": "0", "dmax": "9", "macs": "7", "root0": "0.335",
                         "inc": "0.015", "first": "0.231", "space": "0.156"}}
        c, comma = self.both("save_keyways", table)
        self.assertIn("result", comma, comma)
        self.assertEqual(comma["result"]["keyways"]["MY1"]["inc"], 0.015)
        self.assertEqual(c["result"]["keyways"], comma["result"]["keyways"])
        self.assertEqual((self.tmp / "c" / "data" / "keyways.json").read_bytes(),
                         (self.tmp / "comma" / "data" / "keyways.json").read_bytes())

    def test_every_export_is_the_same(self):
        project = sample_document()
        for kind in KINDS:
            with self.subTest(kind=kind):
                name = "file-" + kind
                c, comma = self.both("export", project, kind, {"open_after": False}, answers=[name])
                self.assertIn("result", comma, comma)
                self.assertIn("result", c, c)
                files = {}
                for who in ("c", "comma"):
                    found = list((self.tmp / who / "out").glob(name + ".*"))
                    self.assertEqual(len(found), 1, found)
                    files[who] = found[0]
                if kind.endswith("xlsx"):
                    self.assertEqual(book_parts(files["c"]), book_parts(files["comma"]))
                else:
                    self.assertEqual(files["c"].read_bytes(), files["comma"].read_bytes())


if __name__ == "__main__":
    main()
