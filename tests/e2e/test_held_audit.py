"""The audit and the lost key of a design held in the back end, through tolvik-bridge: a summary,
then windows of the kept locks. Put together they must say exactly what `audit` and `opens` say for
the same project."""
import copy
import os
import random
import sys
from collections import OrderedDict

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import main, sample_document  # noqa: E402
from test_held_designs import HeldDesignTest, random_system  # noqa: E402

FINDINGS_SHOWN = 20
LABELS_SHOWN = 10
CUT_DOWN_KEYS_SHOWN = 8
UNPLANNED_SHOWN = 24
SORTS = {"order": None, "incidental": "incidental", "operating": "operating",
         "unplanned": lambda lock: len(lock["unplanned"])}


def capped_risk(key, to):
    return {"key": key, "to": to[:CUT_DOWN_KEYS_SHOWN], "to_count": len(to)}


def worst_cut_down(risks, level_of):
    """The risk whose highest key to file down into stands highest; that key first."""
    worst, worst_level = None, None
    for risk in risks:
        if not risk["to"]:
            continue
        top = min(risk["to"], key=lambda k: (level_of[k], risk["to"].index(k)))
        if worst is None or level_of[top] < worst_level:
            worst = capped_risk(risk["key"], [top] + [k for k in risk["to"] if k != top])
            worst_level = level_of[top]
    return worst


def expected_summary(audit, handle, level_of):
    faulty = OrderedDict()
    for lock in audit["locks"]:
        for key in lock["unplanned"]:
            faulty.setdefault(key, []).append(lock["label"])
    return {
        "handle": handle,
        "locks": len(audit["locks"]),
        "interchange": audit["interchange"],
        "incidental_masters": audit["incidental_masters"],
        "faulty_keys": {"count": len(faulty), "first": [
            {"key": key, "locks": labels[:LABELS_SHOWN], "locks_count": len(labels)}
            for key, labels in list(faulty.items())[:FINDINGS_SHOWN]]},
        "cut_down": {"count": len(audit["cut_down"]),
                     "first": [capped_risk(r["key"], r["to"]) for r in audit["cut_down"][:FINDINGS_SHOWN]],
                     "worst": worst_cut_down(audit["cut_down"], level_of)},
        "existing": [dict(e, opens=e["opens"][:LABELS_SHOWN], opens_count=len(e["opens"])) for e in audit["existing"]],
    }


def expected_lock_rows(audit, sort):
    value = SORTS[sort]
    order = list(range(len(audit["locks"])))
    if value is not None:
        key = value if callable(value) else (lambda lock: lock[value])
        order.sort(key=lambda i: -key(audit["locks"][i]))  # stable: equal ones keep the lock order
    return [dict(audit["locks"][i], lock=i, unplanned=audit["locks"][i]["unplanned"][:UNPLANNED_SHOWN],
                 unplanned_count=len(audit["locks"][i]["unplanned"])) for i in order]


class HeldAuditTest(HeldDesignTest):
    def held(self, project):
        return self.design(document="audited", system=copy.deepcopy(project["system"]))["handle"]

    def levels(self, project):
        return {n["id"]: n["level"] for n in self.bridge.call("build", project["system"])["nodes"]}

    def assert_audit_put_together(self, project, size=7):
        """design_audit and every sort's windows give `audit`'s answer for `project`."""
        audit = self.bridge.call("audit", project)
        handle = self.held(project)
        summary = self.bridge.call("design_audit", handle, project)
        if "error" in audit:
            self.assertEqual(summary, audit)
            return
        self.assertEqual(summary, expected_summary(audit, handle, self.levels(project)))
        for sort in SORTS:
            rows, matches = self.all_rows("design_audit_locks", handle, {"sort": sort}, size=size)
            self.assertEqual(matches, len(audit["locks"]))
            self.assertEqual(rows, expected_lock_rows(audit, sort), sort)

    def assert_opens_put_together(self, project, bitting, size=7):
        lost = self.bridge.call("opens", project, bitting)
        handle = self.held(project)
        answer = self.bridge.call("design_opens", handle, project, bitting)
        if "error" in lost:
            self.assertEqual(answer, lost)
            return
        self.assertEqual(answer, {"handle": handle, "cuts": lost["cuts"], "key": lost["key"],
                                  "locks": len(lost["locks"]), "own": sum(l["designed"] for l in lost["locks"])})
        rows, matches = self.all_rows("design_opens_locks", handle, {}, size=size)
        self.assertEqual((rows, matches), (lost["locks"], len(lost["locks"])))


class PutTogetherTest(HeldAuditTest):
    def test_the_sample_and_its_variants(self):
        alike = sample_document()  # change keys that turn their neighbours' locks
        alike["system"]["chambers"][4]["opts"] = [0, 2, 4, 6]
        deep = sample_document()  # every change key can be filed into masters
        deep["system"]["tmk"][4] = 9
        crowded = sample_document()  # 36 keys turn other locks, one as many as 88: the lists are cut
        crowded["system"]["chambers"][1]["opts"] = list(range(9))
        crowded["system"]["chambers"][4]["opts"] = list(range(9))
        wide_deep = copy.deepcopy(deep)  # 84 cut-down risks, one into 21 keys
        wide_deep["system"]["chambers"][0]["opts"] = [0, 2, 4, 6, 8]
        existing = sample_document()
        existing["existing"] = [
            {"keyway": "SC1", "bitting": " 44130 ", "tag": "old master"},  # 20 locks: the list is cut to 10
            {"keyway": "KW1", "bitting": "24130", "tag": "other keyway"},
            {"keyway": "SC1", "bitting": "4-0-1-3-2", "tag": "copy of 111"},
        ]
        for name, project in [("sample", sample_document()), ("alike", alike), ("deep", deep),
                              ("crowded", crowded), ("wide and deep", wide_deep), ("existing", existing)]:
            with self.subTest(project=name):
                self.assert_audit_put_together(project)
        summary = self.bridge.call("design_audit", self.held(existing), existing)
        self.assertEqual(list(summary), ["handle", "locks", "interchange", "incidental_masters", "faulty_keys",
                                         "cut_down", "existing"])
        self.assertEqual(summary["existing"][0]["opens_count"], 20)
        for bitting in [" 44130 ", "4-0-1-3-2", "24130", "99999", "2413"]:
            with self.subTest(bitting=bitting):
                self.assert_opens_put_together(sample_document(), bitting)

    def test_random_small_systems(self):
        rng = random.Random(20261218)
        for trial in range(10):
            project = {"name": "random", "system": random_system(rng, lambda s: self.bridge.call("build", s)["options"])}
            built = self.bridge.call("build", project["system"])
            if "error" in built:
                continue
            nodes = built["nodes"]
            project["existing"] = [{"keyway": project["system"]["keyway"], "bitting": rng.choice(nodes)["bitting"],
                                    "tag": "k%d" % i} for i in range(3)]
            size = rng.randint(1, 40)
            with self.subTest(trial=trial, system=project["system"]):
                self.assert_audit_put_together(project, size=size)
                self.assert_opens_put_together(project, rng.choice(nodes)["bitting"], size=size)

    def test_a_system_too_large_to_audit_is_refused_alike(self):
        project = {"name": "wide", "system": {
            "keyway": "WIDE", "pins": 12, "dmin": 0, "dmax": 9, "macs": 9, "levels": 3, "tmk": [0] * 12,
            "chambers": [{"role": 2, "opts": [2, 4, 6]}] + [{"role": 3, "opts": [2, 4]}] * 11,
            "coding": {"enabled": False}}}
        handle = self.held(project)
        answer = self.bridge.call("design_audit", handle, project)
        self.assertEqual(answer, self.bridge.call("audit", project))
        self.assertTrue(answer["error"].startswith("LimitError: "), answer)
        self.assertTrue(self.error_of("design_audit_locks", handle, {}).startswith("KeyError: no audit"),
                        "a refused audit keeps nothing")


class WindowTest(HeldAuditTest):
    def test_windows_at_the_edges(self):
        handle = self.held(sample_document())
        self.bridge.call("design_audit", handle, sample_document())
        self.bridge.call("design_opens", handle, sample_document(), "24130")  # the top master: all 40 locks
        cases = [  # first, count, rows expected (as lock numbers)
            (0, 3, [0, 1, 2]),
            (38, 5, [38, 39]),
            (40, 3, []),
            (5000, 10, []),
            (0, 0, []),
            (0, 1000, list(range(40))),
        ]
        for first, count, locks in cases:
            with self.subTest(first=first, count=count):
                window = self.bridge.call("design_audit_locks", handle, {"first": first, "count": count})
                self.assertEqual((window["handle"], window["matches"], window["first"]), (handle, 40, first))
                self.assertEqual([r["lock"] for r in window["rows"]], locks)
                opened = self.bridge.call("design_opens_locks", handle, {"first": first, "count": count})
                self.assertEqual((opened["matches"], len(opened["rows"])), (40, len(locks)))

    def test_the_sorts_most_first_equal_ones_in_lock_order(self):
        handle = self.held(sample_document())
        self.bridge.call("design_audit", handle, sample_document())
        rows = self.bridge.call("design_audit_locks", handle, {"sort": "incidental", "count": 9})["rows"]
        self.assertEqual([r["label"] for r in rows], ["Entry %d" % n for n in range(110, 190, 10)] + ["111"])
        self.assertEqual(rows[7]["incidental"], 14)

    def test_kept_results_go_with_their_design(self):
        project = sample_document()
        handle = self.held(project)
        for op in ["design_audit_locks", "design_opens_locks"]:
            with self.subTest(op=op):
                self.assertRegex(self.error_of(op, handle, {}), r"^KeyError: no (audit|lost key) of the design "
                                                                r'"%s" is kept: ask for it first$' % handle)
        self.bridge.call("design_audit", handle, project)
        self.bridge.call("design_opens", handle, project, "24130")
        self.bridge.call("design_labels", handle, {"CK 1": {"door": "Hall"}})
        self.assertEqual(self.bridge.call("design_audit_locks", handle, {})["matches"], 40, "labels keep the audit")
        changed = copy.deepcopy(project)
        changed["system"]["tmk"] = [2, 4, 1, 3, 1]
        self.held(changed)  # the same document designed anew: the old design and what was kept with it go
        for op in ["design_audit_locks", "design_opens_locks"]:
            with self.subTest(op=op, stale=True):
                self.assertTrue(self.error_of(op, handle, {}).startswith('KeyError: the design "%s" is not held any more'
                                                                        % handle))

    def test_malformed_arguments_answer_the_error_object(self):
        project = sample_document()
        handle = self.held(project)
        self.bridge.call("design_audit", handle, project)
        self.bridge.call("design_opens", handle, project, "24130")
        cases = [
            ("design_audit", [7, project], "TypeError"),
            ("design_audit", ["d999", project], "KeyError"),
            ("design_audit", [handle, None], "TypeError"),
            ("design_audit", [handle, "a project"], "TypeError"),
            ("design_audit", [handle], "TypeError"),
            ("design_audit_locks", [handle, []], "TypeError"),
            ("design_audit_locks", [handle, {"sort": "colour"}], "ValueError"),
            ("design_audit_locks", [handle, {"sort": 3}], "ValueError"),
            ("design_audit_locks", [handle, {"first": -1}], "ValueError"),
            ("design_audit_locks", [handle, {"count": 1001}], "ValueError"),
            ("design_audit_locks", [None, {}], "TypeError"),
            ("design_opens", [handle, project, 24130], "TypeError"),
            ("design_opens", [handle, project, "2413"], "ValueError"),
            ("design_opens", [handle, [], "24130"], "TypeError"),
            ("design_opens", ["d999", project, "24130"], "KeyError"),
            ("design_opens", [handle, project], "TypeError"),
            ("design_opens_locks", [handle, "all"], "TypeError"),
            ("design_opens_locks", [handle, {"count": -1}], "ValueError"),
        ]
        for op, args, kind in cases:
            with self.subTest(op=op, args=args):
                self.assertTrue(self.error_of(op, *args).startswith(kind + ": "))
        self.assertEqual(self.bridge.call("design_audit_locks", handle, {})["matches"], 40, "a refusal keeps the audit")
        self.assertEqual(self.bridge.call("design_opens_locks", handle, {})["matches"], 40,
                         "a refused lost key keeps the last one")


if __name__ == "__main__":
    main()
