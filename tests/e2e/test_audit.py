"""The key system audit through tolvik-bridge: `audit` and `opens` on the sample project and its
variants, the refusal of a system too large to audit, and malformed arguments."""
import copy
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, sample_document  # noqa: E402


class AuditTest(DataFolderTest):
    def lock(self, result, label):
        return next(l for l in result["locks"] if l["label"] == label)

    def test_sample_project(self):
        result = self.bridge.call("audit", sample_document())
        self.assertEqual(list(result), ["locks", "interchange", "incidental_masters", "cut_down", "existing"])
        self.assertEqual(len(result["locks"]), 40)
        self.assertEqual([l["label"] for l in result["locks"][30:34]], ["183", "184", "Entry 110", "Entry 120"])
        self.assertEqual(self.lock(result, "111"), {"label": "111", "kind": "room", "operating": 8, "keys": 3,
                                                    "unplanned": [], "incidental": 5})
        self.assertEqual(list(self.lock(result, "111")), ["label", "kind", "operating", "keys", "unplanned",
                                                          "incidental"])
        self.assertEqual(self.lock(result, "Entry 180"), {"label": "Entry 180", "kind": "door", "operating": 20,
                                                          "keys": 6, "unplanned": [], "incidental": 14})
        self.assertEqual(result["interchange"], 0)
        masters = result["incidental_masters"]
        self.assertEqual(masters["count"], 34)
        self.assertEqual(len(masters["top"]), 20)
        self.assertEqual(masters["top"][0], {
            "bitting": "44130", "locks": 20,
            "labels": ["111", "112", "113", "114", "121", "122", "123", "124", "131", "132"]})
        self.assertEqual(result["cut_down"], [])
        self.assertEqual(result["existing"], [])

    def test_variants(self):
        alike = sample_document()
        alike["system"]["chambers"][4]["opts"] = [0, 2, 4, 6]
        result = self.bridge.call("audit", alike)
        self.assertEqual(result["interchange"], 24)
        for label in ["112", "113", "114"]:
            self.assertEqual(self.lock(result, label)["unplanned"], ["CK 1"])

        deep = sample_document()
        deep["system"]["tmk"][4] = 9
        result = self.bridge.call("audit", deep)
        self.assertEqual(len(result["cut_down"]), 32)
        self.assertEqual(result["cut_down"][0], {"key": "CK 1", "to": ["M2-%d" % i for i in range(1, 9)]})
        self.assertEqual(result["cut_down"][-1], {"key": "CK 32", "to": ["M2-8"]})

    def test_existing_keys(self):
        project = sample_document()
        project["existing"] = [
            {"qty": "1", "keyway": "SC1", "bitting": " 44130 ", "tag": "old master"},
            {"qty": "1", "keyway": "KW1", "bitting": "24130", "tag": "other keyway"},
            {"qty": "1", "keyway": "SC1", "bitting": "2413", "tag": "too short"},
            {"qty": "1", "keyway": "SC1", "bitting": "4-0-1-3-2", "tag": "copy of 111"},
            {"qty": "1", "bitting": "24130", "tag": "no keyway"},
        ]
        result = self.bridge.call("audit", project)
        self.assertEqual([e["index"] for e in result["existing"]], [0, 3])
        old, copy_111 = result["existing"]
        self.assertEqual(list(old), ["index", "tag", "bitting", "opens"])
        self.assertEqual(old["tag"], "old master")
        self.assertEqual(old["bitting"], " 44130 ")
        self.assertEqual(len(old["opens"]), 20)
        self.assertEqual(copy_111["opens"], ["111", "Entry 110"])

    def test_opens(self):
        lost = self.bridge.call("opens", sample_document(), " 44130 ")
        self.assertEqual(list(lost), ["cuts", "key", "locks"])
        self.assertEqual(lost["cuts"], [4, 4, 1, 3, 0])
        self.assertIsNone(lost["key"])
        self.assertEqual(len(lost["locks"]), 20)
        self.assertFalse(any(l["designed"] for l in lost["locks"]))
        self.assertEqual(lost["locks"][-1], {"label": "Entry 140", "kind": "door", "designed": False})

        ck1 = self.bridge.call("opens", sample_document(), "4-0-1-3-2")
        self.assertEqual(ck1, {"cuts": [4, 0, 1, 3, 2], "key": "CK 1", "locks": [
            {"label": "111", "kind": "room", "designed": True},
            {"label": "Entry 110", "kind": "door", "designed": True}]})
        tmk = self.bridge.call("opens", sample_document(), "24130")
        self.assertEqual(tmk["key"], "TMK")
        self.assertEqual(len(tmk["locks"]), 40)
        self.assertTrue(all(l["designed"] for l in tmk["locks"]))

    def test_too_large_a_system_is_refused(self):
        project = {"name": "wide", "system": {
            "keyway": "WIDE", "pins": 12, "dmin": 0, "dmax": 9, "macs": 9, "levels": 3, "tmk": [0] * 12,
            "chambers": [{"role": 2, "opts": [2, 4, 6]}] + [{"role": 3, "opts": [2, 4]}] * 11,
            "coding": {"enabled": False}}}
        result = self.bridge.call("audit", project)
        self.assertEqual(list(result), ["error"])
        self.assertTrue(result["error"].startswith("LimitError: "), result)
        self.assertIn("26228706", result["error"])
        self.assertIn("20000000", result["error"])

    def test_malformed_arguments(self):
        broken = copy.deepcopy(sample_document())
        broken["system"]["tmk"] = "x"
        cases = [
            ("audit", [None], "TypeError"),
            ("audit", ["a project"], "TypeError"),
            ("audit", [{}], "KeyError"),
            ("audit", [broken], None),
            ("audit", [], "TypeError"),
            ("opens", [sample_document(), 24130], "TypeError"),
            ("opens", [sample_document(), None], "TypeError"),
            ("opens", [sample_document(), "2413"], "ValueError"),
            ("opens", [sample_document(), "1-2-3-4-5-6"], "ValueError"),
            ("opens", [[], "24130"], "TypeError"),
            ("opens", [sample_document()], "TypeError"),
        ]
        for op, args, kind in cases:
            with self.subTest(op=op, args=args):
                result = self.bridge.call(op, *args)
                self.assertEqual(list(result), ["error"], result)
                if kind:
                    self.assertTrue(result["error"].startswith(kind + ": "), result)
        message = self.bridge.call("opens", sample_document(), "2413")["error"]
        self.assertIn("5 cuts", message)
        self.assertEqual(len(self.bridge.call("audit", sample_document())["locks"]), 40)


if __name__ == "__main__":
    main()
