"""Exports end to end through tolvik-bridge: every kind written where the dialog says, opened or not,
and read back by real readers (openpyxl for workbooks, the csv module for the machine list)."""
import csv
import io
import json
import os
import pathlib
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, runner, sample_document  # noqa: E402

try:
    import openpyxl
except ImportError:  # the workbook checks need python3-openpyxl
    openpyxl = None

KINDS = {
    "pin_xlsx": (".xlsx", "Excel workbook (*.xlsx)", "pinning_chart"),
    "pin_html": (".html", "Web page (*.html)", "pinning_chart"),
    "sched_xlsx": (".xlsx", "Excel workbook (*.xlsx)", "key_schedule"),
    "sched_html": (".html", "Web page (*.html)", "key_schedule"),
    "xlsx": (".xlsx", "Excel workbook (*.xlsx)", "key_record"),
    "html": (".html", "Web page (*.html)", "key_record"),
    "order_xlsx": (".xlsx", "Excel workbook (*.xlsx)", "key_order"),
    "order_html": (".html", "Web page (*.html)", "key_order"),
    "order_csv": (".csv", "CSV for key machine software (*.csv)", "key_order"),
}

SHEETS = {
    "pin_xlsx": ["Pinning", "Pin kit", "Entry Doors", "System Setup"],
    "sched_xlsx": ["Key Schedule", "System Setup"],
    "xlsx": ["Key Schedule", "Pinning", "Pin kit", "Entry Doors", "System Setup"],
    "order_xlsx": ["Key order"],
}

EVIL = "<b>x</b> & \"q\" 'a', line\r\nbreak"


class ExportTest(DataFolderTest):
    def setUp(self):
        super().setUp()
        self.out = self.tmp / "out"
        self.out.mkdir()

    def export(self, project, kind, opts=None, answer="x"):
        args = [project, kind] + ([opts] if opts is not None else [])
        answers = [None if answer is None else str(self.out / answer)]
        return self.bridge.request("export", *args, answers=answers)

    def check_file(self, kind, path, sheets=True):
        """Reads the file with a real reader; the sample's sheet names unless `sheets` is False."""
        data = pathlib.Path(path).read_bytes()
        self.assertTrue(data, path)
        if kind.endswith("xlsx") and openpyxl is not None:
            book = openpyxl.load_workbook(path)
            if sheets:
                self.assertEqual(book.sheetnames, SHEETS[kind])
            return book
        if kind.endswith("html"):
            text = data.decode("utf-8")
            self.assertTrue(text.startswith("<!doctype html>"))
            self.assertTrue(text.endswith("</body></html>"))
            self.assertNotIn("<b>x", text)
            return text
        if kind.endswith("csv"):
            rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline=""), strict=True))
            self.assertEqual(rows[0], ["Stamp", "Keyway", "Blank", "Bitting", "Spaces", "Depths", "Qty", "Door",
                                       "Notes"])
            return rows
        return None


class EveryKind(ExportTest):
    def test_sample_in_every_kind(self):
        for kind, (ext, flt, tag) in KINDS.items():
            with self.subTest(kind=kind):
                answer = self.export(sample_document(), kind, answer="sample_" + kind)
                path = str(self.out / ("sample_" + kind)) + ext
                self.assertEqual(answer["result"], {"path": path})
                self.assertEqual(answer["dialogs"], [{"save": True,
                                                      "name": "Cedar_Court_Apartments_%s_20250305%s" % (tag, ext),
                                                      "types": [flt], "directory": str(self.data)}])
                self.assertEqual(answer["opened"], [] if kind == "order_csv" else [path])
                self.check_file(kind, path)

    def test_sections_follow_the_kind(self):
        answer = self.export(sample_document(), "pin_html", {"sections": ["schedule"]})
        text = self.check_file("pin_html", answer["result"]["path"])
        self.assertIn("<p class='sub'>pinning chart</p>", text)
        self.assertNotIn("<h2>Key schedule", text)
        answer = self.export(sample_document(), "html", {"sections": ["schedule"]})
        text = self.check_file("html", answer["result"]["path"])
        self.assertIn("<p class='sub'>key schedule</p>", text)
        if openpyxl is not None:
            answer = self.export(sample_document(), "xlsx", {"sections": ["kit"]})
            self.assertEqual(openpyxl.load_workbook(answer["result"]["path"]).sheetnames, ["Pin kit", "System Setup"])

    def test_settings_come_from_the_settings_file(self):
        self.bridge.call("save_settings", {"business": {"name": "Smith & Sons", "phone": "555"},
                                           "prepared_by": "Ann", "theme": {"print": "plain"}})
        answer = self.export(sample_document(), "html", {"settings": {"business": {"name": "Not me"}}})
        text = self.check_file("html", answer["result"]["path"])
        self.assertIn("<b>Smith &amp; Sons</b><span>555</span>", text)
        self.assertIn("<b>Prepared</b><span>Ann   05 Mar 2025</span>", text)
        self.assertIn("tr.master td { background: #F0F0F0;", text)
        if openpyxl is not None:
            answer = self.export(sample_document(), "order_xlsx")
            ws = openpyxl.load_workbook(answer["result"]["path"]).active
            self.assertEqual(ws["A1"].value, "Smith & Sons")
            self.assertEqual(ws.oddFooter.left.text, "Smith && Sons \u2014 Cedar Court Apartments")


class FileNames(ExportTest):
    def test_extension_rule(self):
        cases = [("plain", "xlsx", "plain.xlsx", True), ("UPPER.XLSX", "xlsx", "UPPER.XLSX", True),
                 ("list.csv", "pin_xlsx", "list.csv.xlsx", True), ("sheet.Html", "html", "sheet.Html", True),
                 ("order", "order_csv", "order.csv", False)]
        for answer_name, kind, want, opened in cases:
            with self.subTest(answer=answer_name, kind=kind):
                answer = self.export(sample_document(), kind, answer=answer_name)
                path = str(self.out / want)
                self.assertEqual(answer["result"], {"path": path})
                self.assertEqual(answer["opened"], [path] if opened else [])
                self.assertTrue(os.path.exists(path))

    def test_nameless_project(self):
        doc = sample_document()
        del doc["name"]
        answer = self.export(doc, "html")
        self.assertEqual(answer["dialogs"][0]["name"], "project_key_record_20250305.html")

    def test_open_after(self):
        for opts, opened in [({"open_after": False}, False), ({"open_after": 0}, False), ({"open_after": ""}, False),
                             ({"open_after": None}, False), ({"open_after": True}, True), ({}, True)]:
            with self.subTest(opts=opts):
                answer = self.export(sample_document(), "order_html", opts)
                self.assertEqual(answer["opened"], [answer["result"]["path"]] if opened else [])
        answer = self.export(sample_document(), "order_csv", {"open_after": True})
        self.assertEqual(answer["opened"], [])


class Refusals(ExportTest):
    def test_cancelled_dialog_writes_nothing(self):
        answer = self.export(sample_document(), "xlsx", answer=None)
        self.assertEqual(answer["result"], {"cancelled": True})
        self.assertEqual(answer["opened"], [])
        self.assertEqual(list(self.out.iterdir()), [])

    def test_unknown_kind_fails_before_any_dialog(self):
        for kind in ["pdf", "", None, 3, "ORDER_CSV"]:
            with self.subTest(kind=kind):
                answer = self.export(sample_document(), kind)
                self.assertEqual(list(answer["result"]), ["error"])
                self.assertEqual(answer["dialogs"], [])

    def test_project_without_system_fails_after_the_dialog(self):
        answer = self.export({"name": "Broken"}, "html")
        self.assertTrue(answer["result"]["error"].startswith("KeyError: "), answer)
        self.assertEqual(len(answer["dialogs"]), 1)
        self.assertEqual(answer["opened"], [])
        self.assertEqual(list(self.out.iterdir()), [])

    def test_unwritable_path_is_an_error(self):
        for kind in ["xlsx", "html", "order_csv"]:
            with self.subTest(kind=kind):
                answer = self.export(sample_document(), kind, answer="no/such/folder/x")
                self.assertIn("error", answer["result"])
                self.assertEqual(answer["opened"], [])


class Reveal(ExportTest):
    def test_reveal(self):
        answer = self.bridge.request("reveal")
        self.assertEqual(answer["result"], {"ok": True})
        self.assertEqual(answer["opened"], [str(self.data)])
        for empty in ["", None]:
            self.assertEqual(self.bridge.request("reveal", empty)["opened"], [str(self.data)])
        done = self.export(sample_document(), "order_csv")
        answer = self.bridge.request("reveal", done["result"]["path"])
        self.assertEqual(answer, {"result": {"ok": True}, "dialogs": [], "opened": [done["result"]["path"]]})
        answer = self.bridge.request("reveal", str(self.out / "missing.xlsx"))
        self.assertTrue(answer["result"]["error"].startswith("FileError: "), answer)
        self.assertEqual(answer["opened"], [])


class AwkwardProjects(ExportTest):
    def awkward(self):
        doc = sample_document()
        doc["name"] = EVIL
        doc["prepared_by"] = EVIL
        doc["locked"] = True
        doc["locked_at"] = EVIL
        for kid in ["TMK", "M2-1", "CK 1", "CK 2"]:
            doc["labels"][kid] = {"door": EVIL, "issued_to": EVIL, "date": EVIL, "notes": EVIL}
        doc["labels"]["CK 3"] = {"qty": 0}
        doc["existing"] = [{"qty": "2", "keyway": "KW1", "bitting": "11223", "tag": EVIL, "door": EVIL,
                            "notes": EVIL}]
        doc["order"] = {k: EVIL for k in ["number", "date", "supplier", "contact", "needed_by", "ship_to", "notes"]}
        return doc

    def test_user_text_everywhere_in_every_kind(self):
        self.bridge.call("save_settings", {"business": {k: EVIL for k in ["name", "address", "phone", "email",
                                                                          "website"]},
                                           "prepared_by": EVIL})
        for hide in [False, True]:
            for kind in KINDS:
                with self.subTest(kind=kind, hide=hide):
                    answer = self.export(self.awkward(), kind, {"hide_bitting": hide, "open_after": False})
                    self.assertIn("path", answer["result"], answer)
                    got = self.check_file(kind, answer["result"]["path"])
                    if kind == "order_csv":
                        self.assertEqual(len(got), 1 + 40 + 1)
                        self.assertEqual(got[-1][0], EVIL)
                        self.assertEqual(got[-1][8], EVIL + " " + EVIL)
                        self.assertEqual(got[-1][2], "KW1 / 1176")
                        self.assertEqual(got[-1][1], "Schlage SC1")
                    elif kind.endswith("html"):
                        self.assertIn("&lt;b&gt;x&lt;/b&gt; &amp; &quot;q&quot; &#x27;a&#x27;", got)
                        if kind != "order_html":
                            self.assertEqual("40132" in got, not hide)
                    elif openpyxl is not None:
                        self.assertIn(EVIL.split("\r")[0], got.worksheets[0]["A1"].value)

    def test_small_and_odd_systems(self):
        two = sample_document()
        two["system"]["levels"] = 2
        custom = sample_document()
        custom["system"]["keyway"] = "MINE"
        custom["system"]["keyway_name"] = "Custom"
        unverified = sample_document()
        unverified["system"]["keyway"] = "Y1"
        empty_order = sample_document()
        empty_order["system"]["levels"] = 1
        empty_order["labels"] = {"TMK": {"qty": "0"}}
        for name, doc in [("two", two), ("custom", custom), ("unverified", unverified), ("empty", empty_order)]:
            for kind in KINDS:
                with self.subTest(project=name, kind=kind):
                    answer = self.export(doc, kind, {"open_after": False})
                    self.assertIn("path", answer["result"], answer)
                    path = answer["result"]["path"]
                    self.check_file(kind, path, sheets=False)
                    if name == "two" and kind.endswith("xlsx") and openpyxl is not None and kind != "order_xlsx":
                        self.assertNotIn("Entry Doors", openpyxl.load_workbook(path).sheetnames)
                    if name == "unverified" and kind == "order_html":
                        self.assertIn("is unverified in the app", pathlib.Path(path).read_text(encoding="utf-8"))
                    if name == "custom" and kind == "order_csv":
                        rows = list(csv.reader(io.StringIO(pathlib.Path(path).read_text(encoding="utf-8"),
                                                           newline="")))
                        self.assertEqual({r[2] for r in rows[1:]}, {""})
                    if name == "empty" and kind == "order_csv":
                        self.assertEqual(pathlib.Path(path).read_bytes(),
                                         b"Stamp,Keyway,Blank,Bitting,Spaces,Depths,Qty,Door,Notes\r\n")


class KindsTable(ExportTest):
    """`export_kinds`: the one table the menu is built from and the export dialog reads."""

    def test_the_table_is_the_menu_and_the_dispatch(self):
        kinds = self.bridge.call("export_kinds")
        self.assertEqual([k["kind"] for k in kinds], ["pin_html", "pin_xlsx", "sched_html", "sched_xlsx", "html",
                                                      "xlsx", "order_xlsx", "order_html", "order_csv"])
        menu = json.loads(subprocess.run([runner(), "--menu"], capture_output=True, check=True).stdout)
        printed = [(i["label"], i["command"]) for i in menu[1]["items"] if "label" in i]
        self.assertEqual(printed, [(k["label"], "x:" + k["kind"]) for k in kinds])
        for k in kinds:
            with self.subTest(kind=k["kind"]):
                self.assertEqual(k["extension"], KINDS[k["kind"]][0])
                self.assertEqual(k["order"], k["kind"].startswith("order_"))
                self.assertEqual(k["opened"], k["kind"] != "order_csv")
                self.assertTrue(k["title"])

    def test_sections_are_what_the_file_carries(self):
        by_kind = {k["kind"]: k for k in self.bridge.call("export_kinds")}
        # A workbook always ends with System Setup, which holds the depth and space chart, and has
        # no blade profiles.
        self.assertEqual((by_kind["pin_xlsx"]["fixed"], by_kind["pin_xlsx"]["choices"]), (["pinning", "kit", "chart"], []))
        self.assertEqual(by_kind["sched_xlsx"]["fixed"], ["schedule", "chart"])
        self.assertEqual((by_kind["xlsx"]["fixed"], by_kind["xlsx"]["choices"]), (["chart"], ["schedule", "pinning", "kit"]))
        self.assertEqual(by_kind["html"]["choices"], ["schedule", "pinning", "kit", "profiles", "chart"])
        self.assertEqual((by_kind["order_csv"]["fixed"], by_kind["order_csv"]["choices"]), ([], []))
        if openpyxl is not None:
            path = self.export(sample_document(), "sched_xlsx")["result"]["path"]
            setup = openpyxl.load_workbook(path)["System Setup"]
            self.assertIn("Depth and space chart", [c.value for row in setup.iter_rows() for c in row])

    def test_takes_no_arguments(self):
        answer = self.bridge.request("export_kinds", 1)
        self.assertEqual(answer["result"], {"error": "TypeError: export_kinds takes 0 arguments, 1 given"})


if __name__ == "__main__":
    main()
