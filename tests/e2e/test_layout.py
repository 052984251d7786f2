"""`get_layout` and `set_layout` through tolvik-bridge: the page's table layouts kept in the data
folder's layout.json, private, across a restart, and every malformed argument refused in words."""
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main  # noqa: E402

SCHEDULE = {"widths": {"Notes": 320, "Door": 180}, "sort": {"column": "Holder", "descending": True}}


class LayoutTest(DataFolderTest):
    def test_layouts_outlast_a_restart_in_a_private_file(self):
        self.assertEqual(self.bridge.call("get_layout"), {"layout": {}})
        self.assertEqual(self.bridge.call("set_layout", "schedule", SCHEDULE), {"ok": True})
        self.assertEqual(self.bridge.call("set_layout", "audit", {"widths": {}}), {"ok": True})
        self.assertEqual(self.bridge.call("set_layout", "schedule", {"sort": None}), {"ok": True})
        self.restart()
        self.assertEqual(self.bridge.call("get_layout"), {"layout": {"schedule": {"sort": None}, "audit": {"widths": {}}}})
        if os.name == "posix":
            self.assertEqual(stat.S_IMODE((self.data / "layout.json").stat().st_mode), 0o600)

    def test_an_unusable_file_reads_as_no_layouts(self):
        for text in ["", "not json", "[1, 2]", '"schedule"']:
            with self.subTest(text=text):
                (self.data / "layout.json").write_text(text, encoding="utf-8")
                self.assertEqual(self.bridge.call("get_layout"), {"layout": {}})
        # A save replaces the damaged file with the one layout.
        self.assertEqual(self.bridge.call("set_layout", "schedule", SCHEDULE), {"ok": True})
        self.assertEqual(self.bridge.call("get_layout"), {"layout": {"schedule": SCHEDULE}})

    def test_malformed_arguments_are_refused(self):
        cases = [
            (("", {}), "ValueError: a table's name must be a text of 1 to 64 characters"),
            (("x" * 65, {}), "ValueError: a table's name must be a text of 1 to 64 characters"),
            ((5, {}), "ValueError: a table's name must be a text of 1 to 64 characters"),
            (("schedule", [1]), "TypeError: the layout of table \"schedule\" must be a map, not list"),
            (("schedule", {"w": "x" * 17000}), "LimitError: the layout of table \"schedule\" is more than 16384 bytes"),
        ]
        for args, start in cases:
            with self.subTest(args=str(args)[:40]):
                error = self.error_of("set_layout", *args)
                self.assertTrue(error.startswith(start), error)
        error = self.error_of("set_layout", "schedule")
        self.assertTrue(error.startswith("TypeError: set_layout takes 2 arguments"), error)
        self.assertFalse((self.data / "layout.json").exists())

    def test_the_number_of_tables_is_bounded(self):
        for i in range(32):
            self.assertEqual(self.bridge.call("set_layout", f"t{i}", {}), {"ok": True})
        self.assertEqual(self.bridge.call("set_layout", "t0", {"widths": {"Key": 90}}), {"ok": True})
        error = self.error_of("set_layout", "t32", {})
        self.assertTrue(error.startswith("LimitError: layout.json already holds the layouts of 32 tables"), error)


if __name__ == "__main__":
    main()
