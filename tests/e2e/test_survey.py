"""A recorded system through tolvik-bridge: `survey_build`, `survey_audit` and `survey_opens` on a
small surveyed site (GM over masters A and B, chamber 4 progressed 0-3-6-9), rule breaks kept as
data, malformed records and arguments refused, the audit's limit, and the record kept unchanged
by the project store."""
import json
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, read_json  # noqa: E402


def surveyed_site():
    keys = [("GM", "35562", ""), ("A", "55562", "GM"), ("B", "75562", "GM"),
            ("A1", "55502", "A"), ("A2", "55532", "A"), ("A3", "55565", "A"),
            ("B1", "75502", "B"), ("B2", "75532", "B")]
    locks = [("Store A", ["A", "GM"]), ("101", ["A1", "A", "GM"]), ("102", ["A2", "A", "GM"]),
             ("103", ["A3", "A", "GM"]), ("201", ["B1", "B", "GM"]), ("Entry B", ["B1", "B", "GM", "B2"]),
             ("202", ["B2", "B", "GM"])]
    return {"keyway": "SC1",
            "keys": [{"tag": t, "bitting": b, "under": u} for t, b, u in keys],
            "locks": [{"label": l, "keys": k} for l, k in locks]}


def project(survey=None, **members):
    doc = {"name": "Old site", "system": {}, "survey": survey or surveyed_site()}
    doc.update(members)
    return doc


def stack(bottom, wafers=()):
    return {"bottom": bottom, "wafers": list(wafers)}


class SurveyBuild(DataFolderTest):
    def lock(self, result, label):
        return next(l for l in result["locks"] if l["label"] == label)

    def test_site(self):
        result = self.bridge.call("survey_build", project())
        self.assertEqual(list(result), ["spec", "keys", "locks", "kit", "incomplete"])
        built = self.bridge.call("build", {"keyway": "SC1", "levels": 1, "tmk": [3, 5, 5, 6, 2], "chambers": []})
        self.assertEqual(result["spec"], built["spec"])
        self.assertEqual(result["keys"][3], {"tag": "A1", "level": 3, "kind": "Change", "under": "A",
                                             "cuts": [5, 5, 5, 0, 2], "bitting": "55502", "macs": "ok",
                                             "outside": [], "same_as": None})
        self.assertEqual([(k["tag"], k["level"], k["kind"], k["under"]) for k in result["keys"][:3]],
                         [("GM", 1, "TMK", ""), ("A", 2, "Master", "GM"), ("B", 2, "Master", "GM")])
        self.assertEqual([l["label"] for l in result["locks"]],
                         ["Store A", "101", "102", "103", "201", "Entry B", "202"])
        self.assertEqual(self.lock(result, "101"), {
            "label": "101", "keys": ["A1", "A", "GM"], "chambers": None, "phantom": 4, "rows": 2,
            "pinned": [{"bottom": 3, "wafers": [2], "depths": [3, 5]}, {"bottom": 5, "wafers": [], "depths": [5]},
                       {"bottom": 5, "wafers": [], "depths": [5]}, {"bottom": 0, "wafers": [6], "depths": [0, 6]},
                       {"bottom": 2, "wafers": [], "depths": [2]}],
            "fails": []})
        entry = self.lock(result, "Entry B")
        self.assertEqual(entry["keys"], ["B1", "B", "GM", "B2"])
        self.assertEqual((entry["pinned"][0]["bottom"], entry["pinned"][0]["wafers"]), (3, [4]))
        self.assertEqual((entry["pinned"][3]["bottom"], entry["pinned"][3]["wafers"]), (0, [3, 3]))
        self.assertEqual((entry["phantom"], entry["rows"]), (6, 3))
        kit = result["kit"]
        self.assertEqual((kit["cylinders"], kit["change_cylinders"], kit["door_cylinders"], kit["chambers"]),
                         (7, 7, 0, 35))
        self.assertEqual([(b["depth"], b["count"]) for b in kit["bottoms"]], [(0, 3), (2, 7), (3, 9), (5, 14), (6, 2)])
        self.assertEqual([(m["steps"], m["count"]) for m in kit["masters"]], [(2, 4), (3, 5), (4, 3), (6, 2)])
        self.assertEqual(result["incomplete"], [])
        marked = surveyed_site()
        marked["keys"].append({"tag": "D", "bitting": "95562", "under": "GM", "master": True})
        self.assertEqual(self.bridge.call("survey_build", project(marked))["incomplete"],
                         [{"what": "master has no keys under it", "name": "D"}])

    def test_rule_breaks_are_data(self):
        survey = surveyed_site()
        survey["keyway"] = "custom"
        survey.update({"pins": 5, "dmin": 0, "dmax": 7, "macs": 2})
        survey["keys"][5]["bitting"] = "5-5-5-6-9"        # A3: chamber 5 beyond dmax, 3 deeper than chamber 4
        survey["keys"][7]["bitting"] = "75502"             # B2 cut as B1
        survey["keys"].append({"tag": "D", "bitting": "95562", "under": "GM", "master": True})
        survey["keys"].append({"tag": "A4", "bitting": "55512", "under": "A"})
        survey["locks"][1]["chambers"] = [stack(3, [2]), stack(5), stack(5), stack(0, [3]), stack(2)]
        survey["locks"].append({"label": "Plant room", "keys": []})
        result = self.bridge.call("survey_build", project(survey))
        keys = {k["tag"]: k for k in result["keys"]}
        self.assertEqual((keys["A3"]["outside"], keys["A3"]["macs"]), ([5], "MACS 4-5"))
        self.assertEqual(keys["D"]["outside"], [1])
        self.assertEqual((keys["B2"]["same_as"], keys["B1"]["same_as"]), ("B1", None))
        self.assertEqual(keys["D"]["kind"], "Master")
        recorded = self.lock(result, "101")
        self.assertEqual(recorded["chambers"], [stack(3, [2]), stack(5), stack(5), stack(0, [3]), stack(2)])
        self.assertEqual(recorded["pinned"][3]["depths"], [0, 3])
        self.assertEqual(recorded["fails"], ["A", "GM"])   # pinned 0-3 in chamber 4: the masters' 6 is missing
        self.assertEqual(recorded["phantom"], 4)
        plant = self.lock(result, "Plant room")
        self.assertEqual((plant["pinned"], plant["phantom"], plant["fails"]), ([], 0, []))
        self.assertEqual(result["kit"]["cylinders"], 7)     # the lock with nothing pinned takes no pins
        self.assertEqual(result["incomplete"], [
            {"what": "lock lists no keys", "name": "Plant room"},
            {"what": "master has no keys under it", "name": "D"},
            {"what": "key opens no lock", "name": "A4"}])

    def test_malformed(self):
        bad_survey = surveyed_site()
        bad_survey["keys"][4]["under"] = "AX"
        cases = [
            ("survey_build", [project(bad_survey)], "ValueError: key A2 is under \"AX\", which is no key's tag"),
            ("survey_build", [{"name": "no survey", "system": {}}], "KeyError: the project has no survey"),
            ("survey_build", [[1]], "TypeError: the project must be a map"),
            ("survey_audit", [project({"keys": "GM", "locks": []})], "TypeError: the survey's keys must be a list"),
            ("survey_opens", [project(), 55502], "TypeError: the bitting must be text"),
            ("survey_opens", [project(), "5550"], "ValueError: the bitting \"5550\" does not read as 5 cuts"),
            ("survey_opens", [{"survey": 7}, "55502"], "TypeError: the survey must be a map"),
        ]
        for op, args, message in cases:
            with self.subTest(op=op, message=message):
                self.assertTrue(self.error_of(op, *args).startswith(message))


class SurveyAudit(DataFolderTest):
    def test_site(self):
        doc = project(existing=[{"keyway": "SC1", "tag": "old", "bitting": "35502"},
                                {"keyway": "KW1", "tag": "other keyway", "bitting": "35502"}])
        result = self.bridge.call("survey_audit", doc)
        self.assertEqual(list(result), ["locks", "interchange", "incidental_masters", "cut_down", "existing"])
        self.assertEqual(result["interchange"], 0)
        self.assertEqual([(l["label"], l["kind"]) for l in result["locks"]],
                         [("Store A", "door"), ("101", "room"), ("102", "room"), ("103", "room"), ("201", "room"),
                          ("Entry B", "door"), ("202", "room")])
        self.assertEqual(result["locks"][1], {"label": "101", "kind": "room", "operating": 4, "keys": 3,
                                              "unplanned": [], "incidental": 1})
        self.assertEqual(result["incidental_masters"], {"count": 2, "top": [
            {"bitting": "35502", "locks": 3, "labels": ["101", "201", "Entry B"]},
            {"bitting": "35532", "locks": 3, "labels": ["102", "Entry B", "202"]}]})
        self.assertEqual(result["cut_down"], [{"key": "A1", "to": ["A", "B"]}, {"key": "A2", "to": ["A", "B"]},
                                              {"key": "B1", "to": ["B"]}, {"key": "B2", "to": ["B"]}])
        self.assertEqual(result["existing"], [{"index": 0, "tag": "old", "bitting": "35502",
                                               "opens": ["101", "201", "Entry B"]}])

    def test_unplanned_keys_and_depths_no_key_has(self):
        survey = surveyed_site()
        # 101 pinned 0-3-9 in chamber 4: A2 (3) turns it unplanned, and 9 is a depth no key has.
        survey["locks"][1]["chambers"] = [stack(3, [2]), stack(5), stack(5), stack(0, [3, 6]), stack(2)]
        result = self.bridge.call("survey_audit", project(survey))
        self.assertEqual(result["locks"][1], {"label": "101", "kind": "room", "operating": 6, "keys": 2,
                                              "unplanned": ["A2"], "incidental": 4})
        self.assertEqual(result["interchange"], 1)

    def test_opens(self):
        doc = project()
        self.assertEqual(self.bridge.call("survey_opens", doc, "35502"), {
            "cuts": [3, 5, 5, 0, 2], "key": None,
            "locks": [{"label": "101", "kind": "room", "designed": False},
                      {"label": "201", "kind": "room", "designed": False},
                      {"label": "Entry B", "kind": "door", "designed": False}]})
        opened = self.bridge.call("survey_opens", doc, " 7-5-5-0-2 ")
        self.assertEqual(opened["key"], "B1")
        self.assertEqual([(l["label"], l["designed"]) for l in opened["locks"]], [("201", True), ("Entry B", True)])

    def test_limit(self):
        survey = {"keyway": "custom", "pins": 8, "dmin": 0, "dmax": 9,
                  "keys": [{"tag": "T", "bitting": "00000000", "under": ""}],
                  "locks": [{"label": "all", "keys": ["T"], "chambers": [stack(0, [1] * 9)] * 8}]}
        self.assertTrue(self.error_of("survey_audit", project(survey)).startswith(
            "LimitError: the locks of this system turn for 100000000 bittings in all, but an audit tests at most"))
        # Building it is fine: the count is data.
        self.assertEqual(self.bridge.call("survey_build", project(survey))["locks"][0]["phantom"], 100000000)


class SurveyKept(DataFolderTest):
    def test_store_keeps_the_record(self):
        doc = project()
        doc["survey"]["keys"][0]["notes"] = "stamped \"GM\" ✓"
        doc["survey"]["locks"][1]["chambers"] = [stack(3, [2]), stack(5), stack(5), stack(0, [6]), stack(2)]
        file = self.bridge.call("save_project", doc)["file"]
        loaded = self.bridge.call("load_project", file)["project"]
        self.assertEqual(loaded["survey"], doc["survey"])
        self.assertEqual(read_json(self.projects / file)["survey"], doc["survey"])
        copy_path = self.tmp / "copy.json"
        self.bridge.call("save_project_copy", loaded, answers=[str(copy_path)])
        self.assertEqual(read_json(copy_path)["survey"], doc["survey"])
        archive = self.tmp / "backup.zip"
        self.bridge.call("backup", answers=[str(archive)])
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(json.loads(z.read("projects/" + file))["survey"], doc["survey"])
        (self.projects / file).unlink()
        self.bridge.call("restore", answers=[str(archive)])
        self.assertEqual(self.bridge.call("load_project", file)["project"]["survey"], doc["survey"])
        # And the record still reads the same.
        self.assertEqual(self.bridge.call("survey_build", loaded), self.bridge.call("survey_build", doc))


if __name__ == "__main__":
    main()
