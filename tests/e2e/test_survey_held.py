"""A recorded system held in the back end, through tolvik-bridge: a summary, then windows of its key
tree and its locks, filtered; its audit and lost key as a summary and windows. Put together they
must say exactly what `survey_build`, `survey_audit` and `survey_opens` say for the same project."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import main  # noqa: E402
from test_held_audit import SORTS, expected_lock_rows, expected_summary  # noqa: E402
from test_held_designs import HeldDesignTest  # noqa: E402
from test_survey import project, stack, surveyed_site  # noqa: E402

KEYS_SHOWN = 24
INCOMPLETE_SHOWN = 100
KEY_MEMBERS = ["index", "depth", "tag", "bitting", "under", "kind", "level", "macs", "outside", "same_as", "notes",
               "master"]


def tree_order(keys):
    """Record indices of the keys, the top key first, each key followed by those under it in record order."""
    below = {}
    for i, k in enumerate(keys):
        below.setdefault(k["under"], []).append(i)
    out, stack_ = [], [(i, 0) for i in reversed(below.get("", []))]
    while stack_:
        i, depth = stack_.pop()
        out.append((i, depth))
        stack_ += [(j, depth + 1) for j in reversed(below.get(keys[i]["tag"], []))]
    return out


def expected_key_rows(survey, built):
    rows = []
    for i, depth in tree_order(survey["keys"]):
        k, b = survey["keys"][i], built["keys"][i]
        rows.append({"index": i, "depth": depth, "tag": b["tag"], "bitting": b["bitting"], "under": b["under"],
                     "kind": b["kind"], "level": b["level"], "macs": b["macs"], "outside": b["outside"],
                     "same_as": b["same_as"], "notes": k.get("notes", ""), "master": k.get("master", False)})
    return rows


def expected_lock_row(i, lock):
    return {"index": i, "label": lock["label"], "keys": lock["keys"][:KEYS_SHOWN], "keys_count": len(lock["keys"]),
            "chambers": lock["chambers"], "pinned": lock["pinned"], "phantom": lock["phantom"],
            "rows": lock["rows"], "fails": lock["fails"][:KEYS_SHOWN], "fails_count": len(lock["fails"])}


def random_record(rng):
    """A record with rule breaks: keys under random masters with random cuts (some cut alike, some
    outside the depths), locks listing random keys, some with stacks as found."""
    keys = [{"tag": "T", "bitting": "".join(rng.choice("0123456789") for _ in range(5)), "under": ""}]
    for n in range(rng.randrange(5, 60)):
        under = rng.choice(keys)
        cuts = list(under["bitting"])
        for c in rng.sample(range(5), rng.randrange(1, 3)):
            cuts[c] = rng.choice("0123456789")
        keys.append({"tag": f"K{n}", "bitting": "".join(cuts), "under": under["tag"]})
    locks = []
    for n in range(rng.randrange(1, 40)):
        listed = rng.sample([k["tag"] for k in keys], rng.randrange(0, min(len(keys), 30)))
        lock = {"label": f"L{n}", "keys": listed}
        if rng.random() < 0.2:
            lock["chambers"] = [stack(rng.randrange(0, 8), rng.sample([1, 2, 3], rng.randrange(0, 3))) for _ in range(5)]
        locks.append(lock)
    return {"keyway": "SC1", "keys": keys, "locks": locks}


class HeldSurveyTest(HeldDesignTest):
    def hold(self, doc, document="site.json"):
        return self.bridge.call("survey_held", document, doc)

    def assert_put_together(self, doc):
        """The summary and every window give what the whole answers give for `doc`."""
        built = self.bridge.call("survey_build", doc)
        summary = self.hold(doc)
        if "error" in built:
            self.assertEqual(summary, built)
            return
        handle = summary["handle"]
        marked = sum(bool(k["macs"] != "ok" or k["outside"] or k["same_as"]) for k in built["keys"])
        self.assertEqual(summary, {
            "handle": handle, "keys": len(built["keys"]), "locks": len(built["locks"]), "kit": built["kit"],
            "incomplete": built["incomplete"][:INCOMPLETE_SHOWN], "incomplete_count": len(built["incomplete"]),
            "marked": marked, "failing": sum(bool(l["fails"]) for l in built["locks"])})
        keys, matches = self.all_rows("survey_held_keys", handle, {})
        self.assertEqual((keys, matches), (expected_key_rows(doc["survey"], built), len(built["keys"])))
        locks, matches = self.all_rows("survey_held_locks", handle, {})
        self.assertEqual(locks, [expected_lock_row(i, l) for i, l in enumerate(built["locks"])])

        audit = self.bridge.call("survey_audit", doc)
        held = self.bridge.call("survey_held_audit", handle, doc)
        if "error" in audit:
            self.assertEqual(held, audit)
        else:
            levels = {k["tag"]: k["level"] for k in built["keys"]}
            self.assertEqual(held, expected_summary(audit, handle, levels))
            for sort in SORTS:
                rows, matches = self.all_rows("survey_held_audit_locks", handle, {"sort": sort})
                self.assertEqual((rows, matches), (expected_lock_rows(audit, sort), len(audit["locks"])), sort)
        for k in built["keys"][:3] + built["keys"][-2:]:
            lost = self.bridge.call("survey_opens", doc, k["bitting"])
            answer = self.bridge.call("survey_held_opens", handle, k["bitting"])
            self.assertEqual(answer, {"handle": handle, "cuts": lost["cuts"], "key": lost["key"],
                                      "locks": len(lost["locks"]), "own": sum(l["designed"] for l in lost["locks"])})
            rows, matches = self.all_rows("survey_held_opens_locks", handle, {})
            self.assertEqual((rows, matches), (lost["locks"], len(lost["locks"])))


class PutTogether(HeldSurveyTest):
    def test_the_site_with_its_rule_breaks_and_existing_keys(self):
        site = project(existing=[{"keyway": "SC1", "tag": "old", "bitting": "35502"}])
        broken = surveyed_site()
        broken["keys"][7]["bitting"] = "75502"             # B2 cut as B1
        broken["keys"].append({"tag": "D", "bitting": "95562", "under": "GM", "master": True, "notes": "key safe"})
        broken["locks"][1]["chambers"] = [stack(3, [2]), stack(5), stack(5), stack(0, [3]), stack(2)]
        broken["locks"].append({"label": "Plant room", "keys": []})
        for name, doc in [("site", site), ("broken", project(broken))]:
            with self.subTest(name):
                self.assert_put_together(doc)

    def test_random_records(self):
        rng = random.Random(18)
        for n in range(12):
            with self.subTest(n):
                self.assert_put_together(project(random_record(rng)))

    def test_the_site_in_tree_order(self):
        handle = self.hold(project())["handle"]
        rows = self.bridge.call("survey_held_keys", handle, {})["rows"]
        self.assertEqual([(r["tag"], r["depth"]) for r in rows],
                         [("GM", 0), ("A", 1), ("A1", 2), ("A2", 2), ("A3", 2), ("B", 1), ("B1", 2), ("B2", 2)])

    def test_long_lists_are_cut(self):
        survey = surveyed_site()
        for n in range(30):
            survey["keys"].append({"tag": f"A{n + 10}", "bitting": f"555{n // 10}{n % 10}", "under": "A"})
        survey["locks"].append({"label": "Wing A", "keys": [f"A{n + 10}" for n in range(30)]})
        survey["locks"] += [{"label": f"Empty {n}", "keys": []} for n in range(120)]
        doc = project(survey)
        self.assert_put_together(doc)
        summary = self.hold(doc)
        self.assertEqual((len(summary["incomplete"]), summary["incomplete_count"]), (100, 120))
        wing = self.bridge.call("survey_held_locks", summary["handle"], {"filter": "wing"})["rows"][0]
        self.assertEqual((len(wing["keys"]), wing["keys_count"]), (24, 30))


class Filters(HeldSurveyTest):
    def test_keys_by_stamp_or_bitting_and_locks_by_label_or_key(self):
        handle = self.hold(project())["handle"]
        cases = [
            ("survey_held_keys", "a", ["A", "A1", "A2", "A3"]),     # stamps holding it, any case
            ("survey_held_keys", "7550", ["B1"]),                  # a bitting's beginning
            ("survey_held_keys", "5556", ["A", "A3"]),
            ("survey_held_keys", "Q", []),
            ("survey_held_locks", "entry", ["Entry B"]),           # labels holding it, any case
            ("survey_held_locks", "b2", ["Entry B", "202"]),       # locks listing the key
            ("survey_held_locks", "0", ["101", "102", "103", "201", "202"]),
        ]
        for op, text, expected in cases:
            with self.subTest(op=op, filter=text):
                rows, matches = self.all_rows(op, handle, {"filter": text}, size=2)
                self.assertEqual(([r.get("tag", r.get("label")) for r in rows], matches), (expected, len(expected)))


class Handles(HeldSurveyTest):
    def test_a_record_replaced_or_pushed_out_is_refused_in_plain_words(self):
        first = self.hold(project())["handle"]
        second = self.hold(project())["handle"]  # the same document read again
        self.assertNotEqual(first, second)
        for op, args in [("survey_held_keys", [first, {}]), ("survey_held_audit", [first, project()])]:
            error = self.error_of(op, *args)
            self.assertTrue(error.startswith(f'KeyError: the recorded system "{first}" is not held any more'), error)
        others = [self.hold(project(), document=f"other {n}.json")["handle"] for n in range(3)]
        self.assertIn("is not held any more", self.error_of("survey_held_locks", second, {}))
        self.assertEqual(self.bridge.call("survey_held_keys", others[0], {"count": 1})["matches"], 8)

    def test_malformed_arguments_answer_with_an_error_object(self):
        bad = surveyed_site()
        bad["keys"][4]["under"] = "AX"
        handle = self.hold(project())["handle"]
        cases = [
            ("survey_held", ["site.json", project(bad)], 'ValueError: key A2 is under "AX", which is no key\'s tag'),
            ("survey_held", ["site.json", {"system": {}}], "KeyError: the project has no survey"),
            ("survey_held", [7, project()], "TypeError: the project document must be text"),
            ("survey_held_keys", [3, {}], "TypeError: the recorded system's handle must be text"),
            ("survey_held_keys", [handle, []], "TypeError: the query must be a map"),
            ("survey_held_keys", [handle, {"count": 1001}], "ValueError: a window holds 0 to 1000 rows"),
            ("survey_held_locks", [handle, {"filter": 5}], "TypeError: filter must be text"),
            ("survey_held_audit", [handle, []], "TypeError: the project must be a map"),
            ("survey_held_audit_locks", [handle, {}], f'KeyError: no audit of the recorded system "{handle}" is kept'),
            ("survey_held_opens_locks", [handle, {}], f'KeyError: no lost key of the recorded system "{handle}" is kept'),
            ("survey_held_opens", [handle, "5550"], 'ValueError: the bitting "5550" does not read as 5 cuts'),
        ]
        for op, args, message in cases:
            with self.subTest(op=op, message=message):
                error = self.error_of(op, *args)
                self.assertTrue(error.startswith(message), error)
        self.bridge.call("survey_held_audit", handle, project())
        self.assertIn("ValueError", self.error_of("survey_held_audit_locks", handle, {"sort": "size"}))

    def test_an_audit_too_large_is_refused_and_the_record_still_read(self):
        survey = {"keyway": "custom", "pins": 8, "dmin": 0, "dmax": 9,
                  "keys": [{"tag": "T", "bitting": "00000000", "under": ""}],
                  "locks": [{"label": "all", "keys": ["T"], "chambers": [stack(0, [1] * 9)] * 8}]}
        handle = self.hold(project(survey))["handle"]
        self.assertTrue(self.error_of("survey_held_audit", handle, project(survey)).startswith("LimitError: "))
        self.assertEqual(self.bridge.call("survey_held_locks", handle, {})["rows"][0]["phantom"], 100000000)


if __name__ == "__main__":
    main()
