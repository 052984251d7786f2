"""`order_preview` through tolvik-bridge: the order lines, header and total the print-outs make,
checked line for line against the machine list that `export` writes for the same project."""
import csv
import io
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, sample_document  # noqa: E402

LINE_MEMBERS = ["qty", "keyway", "blank", "bitting", "stamp", "what", "note", "macs", "id"]


def order_project():
    """The sample with quantities, notes, a MACS break, existing keys and order details."""
    project = sample_document()
    project["system"]["chambers"][0]["opts"] = [0, 4]  # M2-4 is 08130: MACS 1-2
    project["labels"]["TMK"] = {"qty": "2", "notes": "safe, \"office\""}
    project["labels"]["M2-1"] = {"qty": 0}
    project["labels"]["CK 2"] = {"qty": " 3 ", "door": "Apt 1 - bedroom B", "notes": "spare"}
    project["existing"] = [
        {"qty": "2", "keyway": "SC1", "bitting": "24130", "tag": "old TMK", "door": "office"},
        {"qty": "", "keyway": "SC1", "bitting": "11111", "tag": "left out"},
        {"qty": "1", "keyway": "NOPE", "bitting": "1-2-3", "tag": "odd one"},
    ]
    project["order"]["number"] = "A-17"
    project["order"]["supplier"] = "Key Supply Ltd"
    return project


class OrderPreviewTest(DataFolderTest):
    def machine_rows(self, project):
        path = self.tmp / "order.csv"
        answer = self.bridge.request("export", project, "order_csv", {"open_after": False}, answers=[str(path)])
        self.assertEqual(answer["result"], {"path": str(path)})
        rows = list(csv.reader(io.StringIO(path.read_text(encoding="utf-8"), newline=""), strict=True))
        return rows[0], rows[1:]

    def test_lines_match_the_machine_list(self):
        project = order_project()
        preview = self.bridge.call("order_preview", project)
        self.assertEqual(list(preview), ["lines", "header", "total"])
        lines = preview["lines"]
        for line in lines:
            self.assertEqual(list(line), LINE_MEMBERS)
        head, rows = self.machine_rows(project)
        self.assertEqual(head, ["Stamp", "Keyway", "Blank", "Bitting", "Spaces", "Depths", "Qty", "Door", "Notes"])
        self.assertEqual(len(lines), len(rows))
        for line, row in zip(lines, rows):
            with self.subTest(line=line["id"]):
                self.assertEqual([row[0], row[2], row[3], row[6], row[8]],
                                 [line["stamp"], line["blank"], line["bitting"], str(line["qty"]), line["note"]])
        self.assertEqual(preview["total"], sum(int(r[6]) for r in rows))

        first = lines[0]
        self.assertEqual(first, {"qty": 2, "keyway": "Schlage SC1 (SC1 / 1145)", "blank": "SC1 / 1145",
                                 "bitting": "24130", "stamp": "TMK", "what": "Top master",
                                 "note": "safe, \"office\"", "macs": "ok", "id": "TMK"})
        self.assertNotIn("M2-1", [l["id"] for l in lines])
        self.assertEqual([l["macs"] for l in lines if l["id"] == "M2-4"], ["MACS 1-2"])
        self.assertEqual(next(l for l in lines if l["id"] == "CK 2")["qty"], 3)
        self.assertEqual([(l["id"], l["what"], l["keyway"]) for l in lines[-2:]],
                         [("old TMK", "Existing key", "Schlage SC1 (SC1 / 1145)"),
                          ("odd one", "Existing key", "NOPE (blank)")])

    def test_header_as_the_print_outs_fill_it(self):
        settings = self.bridge.call("get_settings")["settings"]
        settings["prepared_by"] = "Ann Smith"
        self.bridge.call("save_settings", settings)
        header = self.bridge.call("order_preview", order_project())["header"]
        self.assertEqual(header, [
            ["Order no.", "A-17"], ["Date", "05 Mar 2025"], ["Supplier", "Key Supply Ltd"], ["Contact", ""],
            ["Needed by", ""], ["Deliver to", ""], ["Project", "Cedar Court Apartments"],
            ["Ordered by", "Ann Smith"]])

    def test_an_order_without_lines(self):
        project = sample_document()
        project["system"]["levels"] = 1
        project["labels"] = {"TMK": {"qty": "0"}}
        preview = self.bridge.call("order_preview", project)
        self.assertEqual((preview["lines"], preview["total"]), ([], 0))
        self.assertEqual(self.machine_rows(project)[1], [])

    def test_level_defaults_fill_keys_without_a_quantity(self):
        project = order_project()
        project["qty_defaults"] = {"2": "0", "3": 2}
        preview = self.bridge.call("order_preview", project)
        qty = {l["id"]: l["qty"] for l in preview["lines"]}
        # Own quantities win (TMK 2, CK 2 3); other change keys take 2; masters are left off.
        self.assertEqual((qty["TMK"], qty["CK 2"], qty["CK 1"]), (2, 3, 2))
        self.assertFalse([i for i in qty if i.startswith("M2-")])
        head, rows = self.machine_rows(project)
        self.assertEqual([r[6] for r in rows], [str(l["qty"]) for l in preview["lines"]])
        self.assertEqual(preview["total"], sum(qty.values()))

    def test_malformed_arguments(self):
        broken = sample_document()
        broken["system"]["levels"] = "three"
        for args in [[None], ["x"], [[]], [{}], [broken], [], [sample_document(), 1]]:
            with self.subTest(args=args):
                result = self.bridge.call("order_preview", *args)
                self.assertEqual(list(result), ["error"], result)


if __name__ == "__main__":
    main()
