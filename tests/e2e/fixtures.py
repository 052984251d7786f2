"""What the end-to-end tests share: the sample project, a fresh data folder with a running bridge
for each test, and the start of a test file run with the runner's path as its first argument."""
import json
import os
import pathlib
import shutil
import sys
import tempfile
import unittest
from collections import OrderedDict

import bridge
from bridge import Bridge

KEYWAY_IDS = ["SC1", "SC4", "KW1", "KW11", "WR5", "Y1", "Y2", "SAR", "CR", "AR1", "FAL", "BEST", "A1114A",
              "BE2", "M1", "AM3", "NA14"]


def sample_document():
    def chamber(role, opts):
        return OrderedDict([("role", role), ("opts", opts)])
    return OrderedDict([
        ("name", "Cedar Court Apartments"),
        ("system", OrderedDict([
            ("keyway", "SC1"), ("levels", 3), ("tmk", [2, 4, 1, 3, 0]),
            ("chambers", [chamber(2, [4, 6]), chamber(2, [0, 2, 6, 8]), chamber(1, []), chamber(1, []),
                          chamber(3, [2, 4, 6, 8])]),
            ("coding", OrderedDict([("enabled", True), ("building", "1"), ("sep", ""), ("tmk_code", "")])),
        ])),
        ("labels", OrderedDict(("CK %d" % (i + 1), {"door": "Apt 1 - bedroom " + c}) for i, c in enumerate("ABCD"))),
        ("existing", []),
        ("order", OrderedDict((k, "") for k in ["number", "date", "supplier", "contact", "needed_by", "ship_to",
                                                "notes"])),
        ("notes", "Sample project - made-up building, made-up keys. Delete it whenever you like, or rename it and "
                  "use it as a starting point. Eight apartments (masters 110 to 180), four rooms in each (111 to "
                  "184). Stamp = building 1, apartment 1-8, room 1-4, with 0 for the apartment master. Chambers 3 "
                  "and 4 are constant, so those two chambers carry no master pin."),
    ])


def file_layout(value):
    return json.dumps(value, indent=2, ensure_ascii=True)


def read_json(path):
    return json.loads(pathlib.Path(path).read_text(encoding="utf-8"), object_pairs_hook=OrderedDict)


class DataFolderTest(unittest.TestCase):
    """Each test gets a fresh temporary data folder and one running bridge."""

    def setUp(self):
        self.tmp = temp_folder("tolvik-e2e-")
        self.data = self.tmp / "data"
        self.projects = self.data / "projects"
        self.bridge = Bridge(self.data)
        self.bridge.call("keyways")  # start-up has finished once the first answer arrives

    def tearDown(self):
        code, err = self.bridge.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
        self.assertEqual(code, 0, err)

    def restart(self, env=None):
        self.bridge.close()
        self.bridge = Bridge(self.data, env=env)
        self.bridge.call("keyways")
        return self.bridge

    def error_of(self, op, *args, answers=None):
        result = self.bridge.call(op, *args, answers=answers)
        self.assertEqual(list(result), ["error"], result)
        return result["error"]


def temp_folder(prefix):
    return pathlib.Path(tempfile.mkdtemp(prefix=prefix))


def runner():
    """The path of tolvik-bridge under test."""
    return bridge.BRIDGE


def main():
    """Runs the calling file's tests, with the runner's path taken from the first argument if given."""
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        os.environ["TOLVIK_BRIDGE"] = os.path.abspath(sys.argv.pop(1))
        bridge.BRIDGE = os.environ["TOLVIK_BRIDGE"]
    unittest.main(verbosity=1)
