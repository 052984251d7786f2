"""A recorded system's locks on the pinning print-outs through tolvik-bridge: after the generated
system's cylinders the print sheet and the workbook carry a "Recorded locks" part, one block per lock
with stacks in record order, drawn as the generated blocks are; a project whose record is missing,
unreadable or has nothing to pin prints exactly as one without a record; text from the record stays
text."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import main, sample_document  # noqa: E402
from test_exports import EVIL, ExportTest, openpyxl  # noqa: E402
from test_survey import surveyed_site  # noqa: E402

HEADING = "<h2>Recorded locks</h2>"
BLOCK = re.compile(r'<div class="cyl( door)?"><div class="kind">(.*?)</div><h3>(.*?)</h3><div class="bit">(.*?)'
                   r'</div><table>(.*?)</table><div class="foot">opens: (.*?)<br>keys/lock: (\d+)<br>'
                   r'<span class="fp">(.*?)</span>', re.S)
ROW = re.compile(r'<tr class="[^"]*"><td class="name">(.*?)</td>(.*?)</tr>', re.S)
CELL = re.compile(r'<td class="[^"]*">(.*?)</td>', re.S)
ORDER = ["Store A", "101", "102", "103", "201", "Entry B", "202"]


def with_survey(survey):
    doc = sample_document()
    doc["survey"] = survey
    return doc


def recorded_part(html):
    """The recorded part of a print sheet, and the sheet without it."""
    start = html.index(HEADING)
    end = html.index("<h2>", start + 1)
    return html[start:end], html[:start] + html[end:]


def blocks(part):
    """label -> (door, banner, bitting, {row name: cells}, opens, keys/lock, foot) in the order drawn."""
    out = {}
    for door, banner, label, bit, table, opens, phantom, fp in BLOCK.findall(part):
        rows = {name: CELL.findall(cells) for name, cells in ROW.findall(table)}
        out[label] = (bool(door), banner, bit, rows, opens, int(phantom), fp)
    return out


class RecordedLocksPrint(ExportTest):
    def html(self, doc, kind="pin_html", opts=None):
        answer = self.export(doc, kind, dict(opts or {}, open_after=False))
        self.assertIn("path", answer["result"], answer)
        return self.check_file(kind, answer["result"]["path"])

    def test_sheet_shows_the_site_after_the_generated_cylinders(self):
        html = self.html(with_survey(surveyed_site()))
        self.assertLess(html.index("Group / entry door cylinders"), html.index(HEADING))
        part, rest = recorded_part(html)
        self.assertEqual(rest, self.html(sample_document()))  # nothing else on the sheet moves
        drawn = blocks(part)
        self.assertEqual(list(drawn), ORDER)
        door, banner, bit, rows, opens, phantom, fp = drawn["101"]
        self.assertEqual((door, bit, opens, phantom), (False, "55502", "A1, A, GM", 4))
        self.assertEqual(rows, {"master pin": ["2", "", "", "6", ""], "bottom pin": ["3", "5", "5", "0", "2"]})
        self.assertEqual(fp, "35562 / 8 recorded keys")
        self.assertEqual(drawn["Store A"][:2], (True, "ENTRY DOOR &middot; master keys only"))
        door, banner, bit, rows, opens, phantom, fp = drawn["Entry B"]
        self.assertEqual((door, banner, bit, opens, phantom),
                         (True, "ENTRY DOOR &middot; takes all 2 room keys", "", "B1, B, GM, B2", 6))
        self.assertEqual(rows["bottom pin"], ["3", "5", "5", "0", "2"])
        self.assertEqual(rows["master pin"][0::3], ["4", "3"])
        self.assertEqual(rows["2nd master"], ["", "", "", "3", ""])

    def test_key_record_sheet_carries_it_and_the_schedule_alone_does_not(self):
        doc = with_survey(surveyed_site())
        self.assertIn(HEADING, self.html(doc, "html"))
        self.assertNotIn(HEADING, self.html(doc, "sched_html"))
        self.assertNotIn(HEADING, self.html(doc, "html", {"sections": ["schedule", "kit"]}))

    def test_recorded_stacks_and_another_keyway_print_as_recorded(self):
        site = {"keyway": "MINE", "pins": 6, "dmin": 0, "dmax": 9, "macs": 9,
                "keys": [{"tag": "T", "bitting": "123456", "under": ""},
                         {"tag": "K", "bitting": "123450", "under": "T"}],
                "locks": [{"label": "Shed", "keys": ["K", "T"],
                           "chambers": [{"bottom": 1, "wafers": []}, {"bottom": 2, "wafers": []},
                                        {"bottom": 3, "wafers": []}, {"bottom": 4, "wafers": []},
                                        {"bottom": 5, "wafers": []}, {"bottom": 0, "wafers": [6, 1]}]},
                          {"label": "Nothing", "keys": []}]}
        part, _ = recorded_part(self.html(with_survey(site)))
        self.assertIn("<th>C6</th>", part)
        drawn = blocks(part)
        self.assertEqual(list(drawn), ["Shed"])  # a lock with no stacks has nothing to pin
        self.assertEqual(drawn["Shed"][3]["2nd master"], ["", "", "", "", "", "1"])
        self.assertEqual(drawn["Shed"][5], 3)
        if openpyxl is not None:
            path = self.export(with_survey(site), "pin_xlsx", {"open_after": False})["result"]["path"]
            ws = openpyxl.load_workbook(path)["Recorded locks"]
            heads = next(r for r in ws.iter_rows(values_only=True) if r[0] == "Cylinder")
            self.assertEqual(heads, ("Cylinder", "Bitting", "Stack", "C1", "C2", "C3", "C4", "C5", "C6",
                                     "Keys/lock", "Opens for"))

    def test_without_a_readable_record_the_print_outs_are_unchanged(self):
        broken = surveyed_site()
        broken["keys"][3]["under"] = "AX"
        unpinned = surveyed_site()
        unpinned["locks"] = [{"label": "Nothing", "keys": []}]
        plain = self.html(sample_document())
        for name, survey in [("null", None), ("unreadable", broken), ("not a map", "SC1"),
                             ("no stacks", unpinned), ("no locks", dict(surveyed_site(), locks=[]))]:
            with self.subTest(survey=name):
                self.assertEqual(self.html(with_survey(survey)), plain)
                if openpyxl is not None:
                    answer = self.export(with_survey(survey), "pin_xlsx", {"open_after": False})
                    self.assertEqual(openpyxl.load_workbook(answer["result"]["path"]).sheetnames,
                                     ["Pinning", "Pin kit", "Entry Doors", "System Setup"])

    def test_record_text_stays_text(self):
        site = surveyed_site()
        site["locks"][1]["label"] = EVIL
        site["keys"][3]["tag"] = EVIL
        site["locks"][1]["keys"][0] = EVIL
        for hide in [False, True]:
            with self.subTest(hide=hide):
                part, _ = recorded_part(self.html(with_survey(site), opts={"hide_bitting": hide}))
                self.assertNotIn("<b>", part)
                esc = "&lt;b&gt;x&lt;/b&gt; &amp; &quot;q&quot; &#x27;a&#x27;, line\r\nbreak"
                drawn = blocks(part)
                self.assertIn(esc, drawn)
                self.assertEqual(drawn[esc][4], esc + ", A, GM")
                self.assertEqual(drawn[esc][2], "" if hide else "55502")
                self.assertEqual(drawn[esc][6], ("withheld" if hide else "35562") + " / 8 recorded keys")


class RecordedLocksWorkbook(ExportTest):
    def setUp(self):
        super().setUp()
        if openpyxl is None:
            self.skipTest("the workbook checks need python3-openpyxl")

    def sheet(self, doc, kind):
        answer = self.export(doc, kind, {"open_after": False})
        self.assertIn("path", answer["result"], answer)
        return openpyxl.load_workbook(answer["result"]["path"])

    def test_workbook_has_the_sheet_laid_out_as_the_pinning_sheet(self):
        site = surveyed_site()
        hostile = EVIL.split("\r")[0]  # a spreadsheet keeps a CR as an escape of its own
        site["locks"][0]["label"] = hostile
        book = self.sheet(with_survey(site), "pin_xlsx")
        self.assertEqual(book.sheetnames, ["Pinning", "Pin kit", "Entry Doors", "Recorded locks", "System Setup"])
        pinning, recorded = book["Pinning"], book["Recorded locks"]
        heads = next(r for r in recorded.iter_rows(values_only=True) if r[0] == "Cylinder")
        self.assertEqual(heads, next(r for r in pinning.iter_rows(values_only=True) if r[0] == "Cylinder"))
        rows = list(recorded.iter_rows(values_only=True))
        labels = [r[0] for r in rows[rows.index(heads) + 1:] if r[0] is not None]
        self.assertEqual(labels, [hostile] + ORDER[1:])
        at = next(i for i, r in enumerate(rows) if r[0] == "101")
        self.assertEqual(rows[at], ("101", "55502", "master pin", 2, None, None, 6, None, 4, "A1, A, GM"))
        self.assertEqual(rows[at + 1][2:8], ("bottom pin", 3, 5, 5, 0, 2))
        self.assertEqual(self.sheet(with_survey(site), "xlsx").sheetnames,
                         ["Key Schedule", "Pinning", "Pin kit", "Entry Doors", "Recorded locks", "System Setup"])
        self.assertEqual(self.sheet(with_survey(site), "sched_xlsx").sheetnames, ["Key Schedule", "System Setup"])


if __name__ == "__main__":
    main()
