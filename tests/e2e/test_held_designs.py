"""The designs held in the back end, through tolvik-bridge: a design's summary under a handle, then
windows of its keys, locks and children, filtered and sorted over the whole design. Windows put
together must give exactly what `build` answers for the same system."""
import copy
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, sample_document  # noqa: E402

OPENS_SHOWN = 24
SUMMARY_FROM_BUILD = ["spec", "levels", "counts", "warnings", "setup", "tmk_bitting", "options", "kit"]


def expected_key_row(node, index, children):
    row = dict(node)
    row["opens"] = node["opens"][:OPENS_SHOWN]
    row["opens_count"] = len(node["opens"])
    row["index"] = index
    row["children"] = children
    return row


def expected_key_rows(built):
    nodes = built["nodes"]
    children = [0] * len(nodes)
    ids = {n["id"]: i for i, n in enumerate(nodes)}
    for n in nodes:
        if n["parent"] is not None:
            children[ids[n["parent"]]] += 1
    return [expected_key_row(n, i, children[i]) for i, n in enumerate(nodes)]


def expected_first_rows(built):
    """The summary's top_children and samples: the first 60 keys beneath the top master, and the
    top master, the first master (more than two levels), the first and the last key of the lowest
    level."""
    rows = expected_key_rows(built)
    top = built["nodes"][0]["id"]
    beneath = [r for r in rows if r["parent"] == top][:60]
    levels = rows[-1]["level"]
    first = lambda level: next(i for i, r in enumerate(rows) if r["level"] == level)
    picked = [0] + ([first(2)] if levels > 2 else []) + ([first(levels), len(rows) - 1] if levels > 1 else [])
    return beneath, [rows[i] for i in sorted(set(picked))]


def expected_wafers(built):
    """Per number of master wafers in a cylinder's fullest chamber, how many cylinders have it, how
    many of those are entry doors, and the first of them (entry doors first) with that chamber,
    numbered from 1."""
    by_wafers = {}
    for cyl in built["doors"] + built["pinning"]:
        sizes = [len(c["wafers"]) for c in cyl["chambers"]]
        most = max(sizes, default=0)
        if most:
            first = by_wafers.setdefault(most, {"wafers": most, "cylinders": 0, "doors": 0, "label": cyl["label"],
                                                "chamber": sizes.index(most) + 1})
            first["cylinders"] += 1
            first["doors"] += cyl["kind"] == "door"
    return [by_wafers[k] for k in sorted(by_wafers)]


def expected_opened(built, text):
    """The locks (door, index) some key whose id, stamp code or bitting holds `text` opens, doors first."""
    text = text.strip().lower()
    kept = [n for n in built["nodes"] if not text or text in "\n".join([n["id"], n["code"], n["bitting"]]).lower()]
    change = built["nodes"][len(built["nodes"]) - len(built["pinning"]):]
    doors = [d for d in range(len(built["doors"]))
             if any(n["level"] == 1 or (n["level"] > 1 and n["path"][0] - 1 == d) for n in kept)]
    rooms = [r for r, c in enumerate(change) if any(c["path"][:len(n["path"])] == n["path"] for n in kept)]
    return [(True, d) for d in doors] + [(False, r) for r in rooms]


def system_x():
    """Three levels on SC4 whose entry doors stack four master wafers in chamber 4."""
    def chamber(role, opts=()):
        return {"role": role, "opts": list(opts)}
    return {"keyway": "SC4", "levels": 3, "tmk": [3, 5, 2, 7, 4, 6],
            "chambers": [chamber(2, [1, 5]), chamber(2, [3, 7]), chamber(1), chamber(3, [1, 3, 5, 9]), chamber(3, [2, 6]),
                         chamber(1)],
            "coding": {"enabled": True, "building": "BH", "sep": "-", "tmk_code": ""}}


class HeldDesignTest(DataFolderTest):
    def design(self, document="Cedar", system=None, labels=None):
        doc = sample_document()
        args = [document, system if system is not None else doc["system"]]
        if labels is not None:
            args.append(labels)
        return self.bridge.call("design", *args)

    def all_rows(self, op, handle, query, *before, size=7):
        rows, first = [], 0
        while True:
            window = self.bridge.call(op, handle, *before, dict(query, first=first, count=size))
            self.assertEqual(window["first"], first)
            rows += window["rows"]
            if not window["rows"]:
                return rows, window["matches"]
            first += size

    def keys(self, handle, **query):
        return self.bridge.call("design_keys", handle, query)


class WindowsTest(HeldDesignTest):
    def test_the_summary_is_builds_answer_without_its_lists(self):
        built = self.bridge.call("build", sample_document()["system"])
        summary = self.design()
        self.assertEqual(list(summary)[:2], ["handle", "document"])
        self.assertEqual(summary["document"], "Cedar")
        for member in SUMMARY_FROM_BUILD:
            self.assertEqual(summary[member], built[member], member)
        self.assertEqual((summary["keys"], summary["cylinders"], summary["doors"], summary["macs_breaks"]),
                         (41, 32, 8, 0))
        self.assertEqual(summary["top"], expected_key_rows(built)[:1])
        self.assertEqual((summary["top_children"], summary["samples"]), expected_first_rows(built))
        self.assertEqual([r["id"] for r in summary["samples"]], ["TMK", "M2-1", "CK 1", "CK 32"])
        self.assertEqual(summary["wafers"], expected_wafers(built))

    def test_the_fullest_chambers_of_the_cylinders(self):
        summary = self.design(system=system_x())
        # The entry doors hold four wafers in chamber 4; the rooms one or none in each chamber.
        self.assertEqual(summary["wafers"], [
            {"wafers": 1, "cylinders": 32, "doors": 0, "label": "BH-1-1", "chamber": 1},
            {"wafers": 4, "cylinders": 4, "doors": 4, "label": "Entry BH-1-0", "chamber": 4},
        ])

    def test_windows_at_the_edges(self):
        handle = self.design()["handle"]
        cases = [  # first, count, filter, rows expected (as indices), matches
            (0, 3, "", [0, 1, 2], 41),
            (40, 3, "", [40], 41),
            (41, 3, "", [], 41),
            (5000, 10, "", [], 41),
            (0, 0, "", [], 41),
            (0, 5, "   ", [0, 1, 2, 3, 4], 41),
            (0, 5, "nothing like it", [], 0),
            (0, 5, "ck 3", [11, 38, 39, 40], 4),  # CK 3 and CK 30 to CK 32
            (0, 50, "40134", [10], 1),  # a bitting
            (0, 50, "184", [40], 1),  # a stamp
        ]
        for first, count, text, indices, matches in cases:
            with self.subTest(first=first, count=count, filter=text):
                window = self.keys(handle, first=first, count=count, filter=text)
                self.assertEqual([r["index"] for r in window["rows"]], indices)
                self.assertEqual(window["matches"], matches)
                self.assertEqual(window["handle"], handle)

    def test_the_labels_take_part_in_filter_and_order(self):
        labels = {
            "CK 1": {"door": "Apt 10", "issued_to": "Ärne Holm", "date": "5.3.2025"},
            "CK 2": {"door": "Apt 9", "issued_to": "B. Berg", "date": "2025-03-04"},
            "CK 3": {"door": "apt 2", "issued_to": "c. cole", "date": "05 Mar 2024"},
            "CK 4": {"door": "", "issued_to": "", "date": "next week"},
        }
        handle = self.design(labels=labels)["handle"]
        self.assertEqual([r["id"] for r in self.keys(handle, filter="ärne")["rows"]], ["CK 1"],
                         "a holder's name finds the key it names, case ignored beyond ASCII")
        self.assertEqual([r["id"] for r in self.keys(handle, filter="ÄRNE")["rows"]], ["CK 1"])
        cases = [  # order, descending, the labelled keys in the order expected (keys without come last)
            ("door", False, ["CK 3", "CK 2", "CK 1"]),
            ("door", True, ["CK 1", "CK 2", "CK 3"]),
            ("holder", False, ["CK 2", "CK 3", "CK 1"]),
            ("date", False, ["CK 3", "CK 2", "CK 1", "CK 4"]),
            ("date", True, ["CK 4", "CK 1", "CK 2", "CK 3"]),
        ]
        for order, down, ids in cases:
            with self.subTest(order=order, descending=down):
                rows = self.keys(handle, sort=order, descending=down, count=len(ids))["rows"]
                self.assertEqual([r["id"] for r in rows], ids)
        found = self.keys(handle, sort="door", filter="apt", find=10, count=1)
        self.assertEqual((found["matches"], found["found"]), (3, 1), "CK 2 (key 10) is second of the doors")
        self.assertEqual(self.keys(handle, filter="apt", find=0, count=0)["found"], -1)
        self.assertNotIn("found", self.keys(handle, count=0))
        rest = self.keys(handle, sort="door", first=3, count=3)["rows"]
        self.assertEqual([r["index"] for r in rest], [0, 1, 2], "keys with no door keep the system's order, last")

        # Labels sent later replace the ones held, under the same handle.
        self.assertEqual(self.bridge.call("design_labels", handle, {"M2-3": {"issued_to": "Ärne Holm"}}),
                         {"handle": handle, "labelled": 1})
        self.assertEqual([r["id"] for r in self.keys(handle, filter="ärne")["rows"]], ["M2-3"])

    def test_orders_of_the_keys_own_texts(self):
        handle = self.design()["handle"]
        by_stamp = [r["code"] for r in self.keys(handle, sort="stamp", count=4)["rows"]]
        self.assertEqual(by_stamp, ["110", "111", "112", "113"])
        self.assertEqual(self.keys(handle, sort="stamp", first=40)["rows"][0]["id"], "TMK",
                         "the top master has no stamp here: it sorts last")
        self.assertEqual([r["id"] for r in self.keys(handle, sort="stamp", descending=True, count=2)["rows"]],
                         ["CK 32", "CK 31"])
        self.assertEqual([r["index"] for r in self.keys(handle, sort="key", descending=True, count=2)["rows"]],
                         [40, 39])
        by_bitting = [r["bitting"] for r in self.keys(handle, sort="bitting", count=41)["rows"]]
        self.assertEqual(by_bitting, sorted(by_bitting))

    def test_locks_doors_first_then_rooms(self):
        built = self.bridge.call("build", sample_document()["system"])
        handle = self.design()["handle"]
        rows, matches = self.all_rows("design_locks", handle, {"filter": ""})
        self.assertEqual(matches, 40)
        self.assertEqual([r["lock"] for r in rows], built["doors"] + built["pinning"])
        self.assertEqual([(r["door"], r["index"], r["key"], r["key_id"]) for r in rows[7:10]],
                         [(True, 7, 8, "M2-8"), (False, 0, 9, "CK 1"), (False, 1, 10, "CK 2")])
        window = self.bridge.call("design_locks", handle, {"filter": "CK 5"})
        self.assertEqual([(r["door"], r["lock"]["label"]) for r in window["rows"]], [(False, "121")])
        window = self.bridge.call("design_locks", handle, {"filter": "Entry 12"})
        self.assertEqual([r["lock"]["label"] for r in window["rows"]], ["Entry 120"], "a lock's own label matches")
        self.assertEqual(window["doors"], 1)

    def test_the_locks_the_kept_keys_open(self):
        handle = self.design()["handle"]
        cases = [
            # (filter, the labels of the locks the keys it keeps open)
            ("M2-2", ["Entry 120", "121", "122", "123", "124"]),  # a master: its door and rooms
            ("CK 5", ["Entry 120", "121"]),  # a change key: its room and its group's door
            ("120", ["Entry 120", "121", "122", "123", "124"]),  # M2-2's stamp code
            ("Entry 12", []),  # a lock's own label keeps no key
        ]
        for text, labels in cases:
            with self.subTest(filter=text):
                rows, _ = self.all_rows("design_locks", handle, {"filter": text, "opened": True})
                self.assertEqual([r["lock"]["label"] for r in rows], labels)
        rows, matches = self.all_rows("design_locks", handle, {"filter": "TMK", "opened": True})
        self.assertEqual(matches, 40, "the top master opens every lock")
        self.assertEqual(self.bridge.call("design_locks", handle, {"filter": "CK 5", "opened": False})["matches"], 1)
        answer = self.bridge.call("design_locks", handle, {"opened": "yes"})
        self.assertTrue(answer["error"].startswith("TypeError: "), answer)

    def test_children_of_a_key(self):
        built = self.bridge.call("build", sample_document()["system"])
        handle = self.design()["handle"]
        rows = self.bridge.call("design_children", handle, 0, {"count": 100})["rows"]
        self.assertEqual([r["id"] for r in rows], ["M2-%d" % i for i in range(1, 9)])
        self.assertEqual([r["children"] for r in rows], [4] * 8)
        rows = self.bridge.call("design_children", handle, 8, {"first": 2})["rows"]
        self.assertEqual([r["id"] for r in rows], ["CK 31", "CK 32"])
        self.assertEqual(rows[0], expected_key_rows(built)[39])
        self.assertEqual(self.bridge.call("design_children", handle, 40, {})["rows"], [])


class HandlesTest(HeldDesignTest):
    def test_a_replaced_design_is_refused_in_plain_words(self):
        old = self.design()["handle"]
        system = sample_document()["system"]
        system["tmk"] = [2, 4, 1, 3, 1]
        new = self.design(system=system)["handle"]
        self.assertNotEqual(old, new)
        answer = self.keys(old)
        self.assertEqual(list(answer), ["error"])
        self.assertTrue(answer["error"].startswith('KeyError: the design "%s" is not held any more' % old), answer)
        self.assertEqual(self.keys(new, count=1)["rows"][0]["bitting"], "24131")

    def test_the_least_recently_used_document_is_dropped_and_asked_again(self):
        handles = [self.design(document="project %d" % i)["handle"] for i in range(4)]
        self.keys(handles[0])  # used again: now the most recent
        fifth = self.design(document="project 4")["handle"]
        self.assertIn("error", self.keys(handles[1]), "the least recently used of five is dropped")
        for handle in [handles[0], handles[2], handles[3], fifth]:
            self.assertEqual(self.keys(handle)["matches"], 41)
        again = self.design(document="project 1")["handle"]
        self.assertEqual(self.keys(again)["matches"], 41)

    def test_a_change_of_the_keyway_table_drops_every_design(self):
        handle = self.design()["handle"]
        self.bridge.call("reset_keyways")
        self.assertIn("error", self.keys(handle))

    def test_malformed_arguments_answer_the_error_object(self):
        handle = self.design()["handle"]
        cases = [
            ("design", [5, sample_document()["system"]], "TypeError"),
            ("design", ["Cedar", {"tmk": "x"}], "TypeError"),
            ("design_keys", [7, {}], "TypeError"),
            ("design_keys", ["d999", {}], "KeyError"),
            ("design_keys", [handle, []], "TypeError"),
            ("design_keys", [handle, {"first": -1}], "ValueError"),
            ("design_keys", [handle, {"count": 1001}], "ValueError"),
            ("design_keys", [handle, {"count": "many"}], "ValueError"),
            ("design_keys", [handle, {"sort": "colour"}], "ValueError"),
            ("design_keys", [handle, {"filter": 5}], "TypeError"),
            ("design_keys", [handle, {"descending": "yes"}], "TypeError"),
            ("design_locks", [handle, None], "TypeError"),
            ("design_children", [handle, 41, {}], "ValueError"),
            ("design_children", [handle, "top", {}], "ValueError"),
            ("design_labels", [None, {}], "TypeError"),
        ]
        for op, args, kind in cases:
            with self.subTest(op=op, args=args):
                answer = self.bridge.call(op, *args)
                self.assertEqual(list(answer), ["error"], answer)
                self.assertTrue(answer["error"].startswith(kind + ": "), answer)
        self.assertEqual(self.keys(handle)["matches"], 41, "a refused call leaves the design held")


class LabelMovesTest(HeldDesignTest):
    """Before a change of the system, the labelled keys that would get another id or stamp or leave
    the system: each label follows the key of its bitting."""

    def faces(self, system):
        built = self.bridge.call("build", system)
        return {n["id"]: {"id": n["id"], "code": n["code"], "bitting": n["bitting"]} for n in built["nodes"]}

    def test_labels_follow_their_keys_by_bitting(self):
        base = sample_document()["system"]
        handle = self.design(system=base)["handle"]
        old = self.faces(base)

        def changed(**members):
            system = copy.deepcopy(base)
            for name, value in members.items():
                if name.startswith("chamber"):
                    system["chambers"][int(name[-1]) - 1]["opts"] = value
                else:
                    system[name] = value
            return system

        building_2 = changed(coding={"enabled": True, "building": "2", "sep": "", "tmk_code": ""})
        labels = {"CK 1": {"door": "Apt 1"}, "CK 4": {"door": "Apt 4"}, "CK 2": {}, "CK 29": {"issued_to": "Ann"},
                  "CK 45": {"door": "stray"}, "nobody": {"door": "kept"}}
        cases = [  # the changed system, then the moves as (old id, new id or None); a stray is ("CK 45", "")
            ("the building code restamps every key", building_2, [("CK 1", "CK 1"), ("CK 4", "CK 4"), ("CK 29", "CK 29")]),
            ("reversed depths swap the ids", changed(chamber5=[8, 6, 4, 2]),
             [("CK 1", "CK 4"), ("CK 4", "CK 1"), ("CK 29", "CK 32")]),
            ("a depth dropped takes its keys out", changed(chamber5=[2, 4, 6]), [("CK 4", None), ("CK 29", "CK 22")]),
            ("a master depth added moves keys onto a labelled id that was no key",
             changed(chamber1=[0, 4, 6]), [("CK 1", "CK 17"), ("CK 4", "CK 20"), ("CK 45", ""), ("CK 29", "CK 45")]),
            ("nothing changes", copy.deepcopy(base), []),
        ]
        for name, system, expected in cases:
            with self.subTest(name):
                new = self.faces(system)
                answer = self.bridge.call("label_moves", handle, system, labels)
                want = []
                for was, now in expected:
                    if now == "":
                        want.append({"from": {"id": was, "code": "", "bitting": ""}, "to": None})
                    else:
                        want.append({"from": old[was], "to": new[now] if now else None})
                self.assertEqual(answer, {"handle": handle, "moves": want, "problem": None})

    def test_keys_cut_alike_keep_their_own_labels(self):
        # Options that take the top master's depths cut TMK, M2-1 and CK 1 alike (24130).
        def alike(masters, changes):
            return {"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0],
                    "chambers": [{"role": 2, "opts": masters}, {"role": 3, "opts": changes}]
                    + [{"role": 1, "opts": []}] * 3}

        base = alike([2, 6], [4, 8])
        handle = self.design(system=base)["handle"]
        old = self.faces(base)
        labels = {"TMK": {"notes": "top"}, "M2-1": {"door": "Wing"}, "CK 1": {"door": "Room 1"}, "M2-2": {"door": "East"}}
        cases = [  # the changed system, then the moves as (old id, new id)
            ("a change key added elsewhere moves none of them", alike([2, 6], [4, 8, 6]), []),
            ("reversed master depths: each goes to the key of its level", alike([6, 2], [4, 8]),
             [("M2-1", "M2-2"), ("M2-2", "M2-1"), ("CK 1", "CK 3")]),
        ]
        for name, system, expected in cases:
            with self.subTest(name):
                new = self.faces(system)
                answer = self.bridge.call("label_moves", handle, system, labels)
                self.assertEqual(answer["moves"], [{"from": old[was], "to": new[now]} for was, now in expected])

    def test_a_system_that_cannot_be_worked_out_takes_every_labelled_key_out(self):
        base = sample_document()["system"]
        handle = self.design(system=base)["handle"]
        old = self.faces(base)
        broken = dict(copy.deepcopy(base), levels=0)
        answer = self.bridge.call("label_moves", handle, broken, {"CK 3": {"door": "x"}, "TMK": {"notes": "y"}})
        self.assertEqual(answer["moves"], [{"from": old["TMK"], "to": None}, {"from": old["CK 3"], "to": None}])
        self.assertEqual(answer["problem"], self.bridge.call("build", broken)["error"])

    def test_malformed_arguments_answer_the_error_object(self):
        system = sample_document()["system"]
        handle = self.design(system=system)["handle"]
        cases = [([7, system, {}], "TypeError"), (["d999", system, {}], "KeyError"), ([handle, system, []], "TypeError"),
                 ([handle, system, None], "TypeError"), ([handle, {"tmk": "x"}, {}], "TypeError")]
        for args, kind in cases:
            with self.subTest(args=args[0:1] + args[2:]):
                answer = self.bridge.call("label_moves", *args)
                self.assertEqual(list(answer), ["error"], answer)
                self.assertTrue(answer["error"].startswith(kind + ": "), answer)


def random_system(rng, options_of):
    keyway = rng.choice(["SC1", "SC4", "KW1"])
    pins = {"SC1": 5, "SC4": 6, "KW1": 5}[keyway]
    levels = rng.randint(2, 4)
    probe = {"keyway": keyway, "levels": levels, "tmk": [rng.randint(1, 6) for _ in range(pins)],
             "chambers": [{"role": 1, "opts": []} for _ in range(pins)]}
    legal = options_of(probe)
    chambers = []
    for chamber in range(pins):
        role = rng.randint(1, levels)
        opts = sorted(rng.sample(legal[chamber], min(len(legal[chamber]), rng.randint(1, 3)))) if role > 1 else []
        chambers.append({"role": role, "opts": opts})
    probe["chambers"] = chambers
    probe["coding"] = {"enabled": rng.random() < 0.5, "building": "B", "sep": "-", "tmk_code": ""}
    return probe


class WindowsEqualBuildTest(HeldDesignTest):
    def test_windows_put_together_are_builds_answer(self):
        rng = random.Random(20261217)
        for trial in range(12):
            system = random_system(rng, lambda s: self.bridge.call("build", s)["options"])
            built = self.bridge.call("build", system)
            summary = self.design(document="random", system=copy.deepcopy(system))
            with self.subTest(trial=trial, system=system):
                if "error" in built:
                    self.assertEqual(summary, built)
                    continue
                handle = summary["handle"]
                for member in SUMMARY_FROM_BUILD:
                    self.assertEqual(summary[member], built[member], member)
                size = rng.randint(1, 40)
                keys, matches = self.all_rows("design_keys", handle, {}, size=size)
                self.assertEqual(matches, len(built["nodes"]))
                self.assertEqual(keys, expected_key_rows(built))
                locks, _ = self.all_rows("design_locks", handle, {}, size=size)
                self.assertEqual([r["lock"] for r in locks], built["doors"] + built["pinning"])
                self.assertEqual([r["key_id"] for r in locks], [built["nodes"][r["key"]]["id"] for r in locks])
                self.assertEqual([r["key_path"] for r in locks], [built["nodes"][r["key"]]["path"] for r in locks])
                text = rng.choice(built["nodes"])[rng.choice(["id", "code", "bitting"])][:rng.randint(1, 4)]
                opened, _ = self.all_rows("design_locks", handle, {"filter": text, "opened": True}, size=size)
                self.assertEqual([(r["door"], r["index"]) for r in opened], expected_opened(built, text), text)
                self.assertEqual(summary["wafers"], expected_wafers(built))
                self.assertEqual((summary["top_children"], summary["samples"]), expected_first_rows(built))
                parent = rng.randrange(len(built["nodes"]))
                children, _ = self.all_rows("design_children", handle, {}, parent, size=size)
                expected = [r for r in expected_key_rows(built) if r["parent"] == built["nodes"][parent]["id"]]
                self.assertEqual(children, expected)


if __name__ == "__main__":
    main()
