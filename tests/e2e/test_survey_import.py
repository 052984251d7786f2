"""survey_import through tolvik-bridge: the keyway checked before the dialog, the file the dialog
names read as a bitting list or as the machine list the program writes itself."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, sample_document  # noqa: E402

FILTER = "Bitting list (*.csv)"

SC1_LIST = ("tag,bitting,under,kind,door,notes\r\n"
            "GM,35562,,,,\r\n"
            "A,55562,GM,master,Store A,\r\n"
            "B,75562,GM,,,\r\n"
            "A1,55502,A,,101,\r\n"
            "A2,55532,A,,102,\r\n"
            "A3,55565,A,,103,\r\n"
            "B1,75502,B,,201; Entry B,\r\n"
            "B2,75532,B,,202; Entry B,\r\n")


class SurveyImport(DataFolderTest):
    def list_file(self, content, name="list.csv"):
        path = self.tmp / name
        path.write_bytes(content if isinstance(content, bytes) else content.encode("utf-8"))
        return str(path)

    def test_a_bitting_list(self):
        path = self.list_file(SC1_LIST)
        answer = self.bridge.request("survey_import", {"keyway": "SC1"}, answers=[path])
        self.assertEqual(answer["dialogs"], [{"save": False, "name": "", "types": [FILTER],
                                              "directory": str(self.data)}])
        result = answer["result"]
        self.assertEqual(list(result), ["survey", "problems", "ignored", "inferred", "path"])
        self.assertEqual((result["problems"], result["ignored"], result["inferred"], result["path"]),
                         ([], [], False, path))
        survey = result["survey"]
        self.assertEqual([(k["tag"], k["under"]) for k in survey["keys"]],
                         [("GM", ""), ("A", "GM"), ("B", "GM"), ("A1", "A"), ("A2", "A"), ("A3", "A"), ("B1", "B"),
                          ("B2", "B")])
        self.assertEqual([(l["label"], l["keys"]) for l in survey["locks"]],
                         [("Store A", ["A", "GM"]), ("101", ["A1", "A", "GM"]), ("102", ["A2", "A", "GM"]),
                          ("103", ["A3", "A", "GM"]), ("201", ["B1", "B", "GM"]),
                          ("Entry B", ["B1", "B", "GM", "B2"]), ("202", ["B2", "B", "GM"])])

    def test_bad_rows_give_problems_and_no_survey(self):
        path = self.list_file("tag,bitting,under\nGM,35562,\nA,55562,GM\nA1,5550,A\nA2,55532,AX\nA1,55502,A\n")
        result = self.bridge.call("survey_import", {"keyway": "SC1"}, answers=[path])
        self.assertIsNone(result["survey"])
        self.assertEqual([(p["row"], p["column"]) for p in result["problems"]], [(4, "bitting"), (5, "under"),
                                                                                 (6, "tag")])

    def test_the_sample_machine_list_reads_back_as_the_generated_tree(self):
        doc = sample_document()
        out = str(self.tmp / "order")
        exported = self.bridge.call("export", doc, "order_csv", answers=[out])
        result = self.bridge.call("survey_import", {"keyway": "SC1"}, answers=[exported["path"]])
        self.assertEqual(result["problems"], [])
        self.assertTrue(result["inferred"])
        self.assertEqual(result["ignored"], ["Keyway", "Blank", "Spaces", "Depths", "Qty", "Door"])
        nodes = self.bridge.call("build", doc["system"])["nodes"]
        stamp = {n["id"]: n["code"] or n["id"] for n in nodes}
        generated = [(stamp[n["id"]], n["bitting"], stamp[n["parent"]] if n["parent"] else "") for n in nodes]
        keys = result["survey"]["keys"]
        self.assertEqual(len(keys), 41)
        self.assertEqual([(k["tag"], k["bitting"], k["under"]) for k in keys], generated)
        locks = result["survey"]["locks"]
        self.assertEqual(len(locks), 32)
        self.assertEqual(locks[0], {"label": "111", "keys": ["111", "110", "TMK"]})
        self.assertEqual(keys[9]["notes"], "Apt 1 - bedroom A")
        # Audited as its rooms alone: the entry doors are not on the list, so 44130, which turns
        # 20 locks of the generated system (16 rooms and 4 doors), turns 16 here.
        audit = self.bridge.call("survey_audit", dict(doc, survey=result["survey"]))
        self.assertEqual({l["kind"] for l in audit["locks"]}, {"room"})
        self.assertEqual(audit["interchange"], 0)
        self.assertEqual(audit["incidental_masters"]["count"], 34)
        self.assertEqual(audit["incidental_masters"]["top"][0]["bitting"], "44130")
        self.assertEqual(audit["incidental_masters"]["top"][0]["locks"], 16)

    def test_cancelled(self):
        self.assertEqual(self.bridge.call("survey_import", {}), {"cancelled": True})
        self.assertEqual(self.bridge.call("survey_import", {"keyway": "SC1"}, answers=[None]), {"cancelled": True})

    def test_refusals(self):
        # A bad keyway is refused before any dialog is shown.
        for keyway, kind in [("SC1", "TypeError"), ({"keyway": 5}, "TypeError"), ({"keyway": "X", "pins": "many"},
                                                                                     "ValueError"),
                             ({"keyway": "X", "pins": 0}, "ValueError"), ({"keyway": "X", "dmax": 100},
                                                                          "LimitError")]:
            with self.subTest(keyway=keyway):
                answer = self.bridge.request("survey_import", keyway, answers=[self.list_file(SC1_LIST)])
                self.assertEqual(answer["dialogs"], [])
                self.assertTrue(answer["result"]["error"].startswith(kind + ": "), answer)
        big = self.tmp / "big.csv"
        with open(big, "wb") as f:
            f.truncate(64 * 1024 * 1024 + 1)
        for path, kind in [(self.list_file(b"tag,bitting,under\nG\xe9M,35562,\n", "latin.csv"), "ValueError"),
                           (str(big), "LimitError"), (self.list_file("tag\n" + "\n" * 200000, "long.csv"), "LimitError"),
                           (str(self.tmp / "gone.csv"), "FileError")]:
            with self.subTest(path=path):
                self.assertTrue(self.error_of("survey_import", {"keyway": "SC1"}, answers=[path]).startswith(kind + ": "))


if __name__ == "__main__":
    main()
