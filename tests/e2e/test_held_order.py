"""The order of a project whose design the back end holds, through tolvik-bridge: `design_order`
answers the whole order but its lines, `design_order_lines` windows of the lines it kept. Put
together they must give exactly what `order_preview` answers for the same project."""
import copy
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main, sample_document  # noqa: E402
from test_order_preview import order_project  # noqa: E402

BREAKS_NAMED = 12


def random_project(rng):
    """The sample's layout with random depths, quantities (own and per level, some that order none
    or are written oddly) and existing keys."""
    project = sample_document()
    system = project["system"]
    system["tmk"] = [rng.randint(0, 9) for _ in range(5)]
    for i in (0, 1, 4):
        cut = system["tmk"][i]
        system["chambers"][i]["opts"] = rng.sample([d for d in range(10) if d != cut], rng.randint(1, 3))
    quantities = ["0", "1", "2", " 3 ", "", "x", 4, 0, -1, 2.0, None, True]
    project["qty_defaults"] = {str(level): rng.choice(quantities) for level in (1, 2, 3) if rng.random() < 0.5}
    project["labels"] = {}
    for key in ["TMK", "M1-1", "M1-2", "M2-1", "M2-3"] + ["CK %d" % n for n in range(1, 33)]:
        if rng.random() < 0.3:
            project["labels"][key] = {"qty": rng.choice(quantities), "door": "Door %s" % key}
    project["existing"] = [{"qty": rng.choice(["1", "2", "", "0", "many"]), "keyway": rng.choice(["SC1", "SC4", "NOPE"]),
                            "bitting": "%05d" % rng.randint(0, 99999), "tag": "old %d" % n} for n in range(rng.randint(0, 4))]
    return project


class HeldOrderTest(DataFolderTest):
    def held(self, project):
        return self.bridge.call("design", "Cedar", project["system"], project.get("labels", {}))["handle"]

    def windows(self, handle, order, size):
        """Every kept line, read `size` at a time."""
        rows, first = [], 0
        while True:
            window = self.bridge.call("design_order_lines", handle, {"first": first, "count": size, "order": order["order"]})
            self.assertEqual((window["handle"], window["first"], window["matches"], window["order"]),
                             (handle, first, order["lines"], order["order"]), window)
            rows += window["rows"]
            first += size
            if first >= window["matches"]:
                return rows

    def check_against_preview(self, project, size=7):
        """The order put together from its windows is the preview's; what is told of all lines holds."""
        preview = self.bridge.call("order_preview", project)
        self.assertNotIn("error", preview)
        handle = self.held(project)
        order = self.bridge.call("design_order", handle, project)
        self.assertEqual(order["handle"], handle)
        lines = self.windows(handle, order, size)
        self.assertEqual({"lines": lines, "header": order["header"], "total": order["total"]}, preview)
        breaking = [line for line in lines if line["macs"] != "ok"]
        self.assertEqual(order["macs_breaks"], len(breaking))
        self.assertEqual(order["macs_lines"], breaking[:BREAKS_NAMED])
        self.check_unordered(project, order, lines)
        return order

    def check_unordered(self, project, order, lines):
        """The keys `unordered` leaves off are exactly the system's keys without a line."""
        built = self.bridge.call("build", project["system"])
        on = {line["id"] for line in lines if line["what"] != "Existing key"}
        told = order["unordered"]
        levels, keys, kept = set(told["levels"]), set(told["keys"]), set(told["except"])
        left_off = {n["id"] for n in built["nodes"] if n["id"] in keys or (n["level"] in levels and n["id"] not in kept)}
        self.assertEqual(left_off, {n["id"] for n in built["nodes"]} - on)

    def test_the_sample_and_an_order_with_quantities_read_as_the_preview(self):
        for project in [sample_document(), order_project()]:
            with self.subTest(name=project["name"]):
                self.check_against_preview(project)

    def test_random_projects_read_as_the_preview(self):
        rng = random.Random(17)
        checked = 0
        while checked < 8:
            project = random_project(rng)
            if "error" in self.bridge.call("order_preview", project):
                continue  # depths the keyway refuses: nothing to compare
            with self.subTest(project=project):
                self.check_against_preview(project, size=rng.choice([1, 5, 100]))
            checked += 1

    def test_a_level_left_off_names_only_the_keys_it_keeps(self):
        project = order_project()
        project["qty_defaults"] = {"3": "0"}
        project["labels"]["CK 5"] = {"qty": 2}
        project["labels"]["M2-2"] = {"qty": "0"}
        order = self.check_against_preview(project)
        self.assertEqual(order["unordered"], {"levels": [3], "except": ["CK 2", "CK 5"], "keys": ["M2-1", "M2-2"]})

    def test_windows_at_the_edges(self):
        project = order_project()
        handle = self.held(project)
        order = self.bridge.call("design_order", handle, project)
        preview = self.bridge.call("order_preview", project)["lines"]
        n = order["lines"]
        cases = [  # (first, count) -> the preview's lines it must answer
            ((0, 0), []), ((0, 1), preview[:1]), ((n - 1, 5), preview[-1:]), ((n, 5), []), ((n + 50, 5), []),
            ((0, 1000), preview),
        ]
        for (first, count), rows in cases:
            with self.subTest(first=first, count=count):
                window = self.bridge.call("design_order_lines", handle, {"first": first, "count": count})
                self.assertEqual((window["matches"], window["first"], window["rows"]), (n, first, rows))
        self.assertEqual(len(self.bridge.call("design_order_lines", handle, {})["rows"]), min(n, 100))

    def test_an_order_is_answered_only_while_it_is_kept(self):
        project = order_project()
        handle = self.held(project)
        self.assertRegex(self.error_of("design_order_lines", handle, {}), "^KeyError: no order is kept with the design")
        first = self.bridge.call("design_order", handle, project)
        project["labels"]["TMK"]["qty"] = "5"
        second = self.bridge.call("design_order", handle, project)
        self.assertNotEqual(first["order"], second["order"])
        self.assertEqual(second["total"], first["total"] + 3)
        # A window of the order made before is refused, never answered with the newer lines.
        self.assertRegex(self.error_of("design_order_lines", handle, {"order": first["order"]}),
                         "^KeyError: no order \"%s\" is kept" % first["order"])
        self.assertEqual(self.bridge.call("design_order_lines", handle, {"order": second["order"], "count": 1})["rows"][0]["qty"], 5)
        # New labels for the same design keep the order; a new design of the document drops it with its handle.
        self.bridge.call("design_labels", handle, {})
        self.assertEqual(self.bridge.call("design_order_lines", handle, {})["order"], second["order"])
        again = self.held(project)
        for op, args in [("design_order_lines", [handle, {}]), ("design_order", [handle, project])]:
            with self.subTest(op=op):
                self.assertIn("is not held any more", self.error_of(op, *args))
        self.assertRegex(self.error_of("design_order_lines", again, {}), "^KeyError: no order is kept")

    def test_a_project_of_another_system_is_refused(self):
        project = order_project()
        handle = self.held(project)
        other = copy.deepcopy(project)
        other["system"]["tmk"] = [2, 4, 1, 3, 1]
        self.assertRegex(self.error_of("design_order", handle, other),
                         "^ValueError: the project's system is not the one the design \"%s\" was made from" % handle)
        # Written differently, the same system is the held one.
        same = copy.deepcopy(project)
        same["system"]["tmk"] = ["2", "4", "1", "3", "0"]
        self.assertEqual(self.bridge.call("design_order", handle, same)["lines"], len(self.bridge.call("order_preview", project)["lines"]))

    def test_malformed_arguments_answer_the_error_object(self):
        project = order_project()
        handle = self.held(project)
        self.bridge.call("design_order", handle, project)
        no_system = copy.deepcopy(project)
        del no_system["system"]
        cases = [
            ("design_order", [5, project], "TypeError"),
            ("design_order", ["d999", project], "KeyError"),
            ("design_order", [handle, []], "TypeError"),
            ("design_order", [handle, no_system], "KeyError"),
            ("design_order", [handle, {"system": {"tmk": "x"}}], "TypeError"),
            ("design_order", [handle, dict(project, labels={"TMK": {"qty": "99999999999999999999"}})], "ValueError"),
            ("design_order_lines", [None, {}], "TypeError"),
            ("design_order_lines", ["d999", {}], "KeyError"),
            ("design_order_lines", [handle, []], "TypeError"),
            ("design_order_lines", [handle, {"first": -1}], "ValueError"),
            ("design_order_lines", [handle, {"count": 1001}], "ValueError"),
            ("design_order_lines", [handle, {"count": "all"}], "ValueError"),
            ("design_order_lines", [handle, {"order": 1}], "TypeError"),
        ]
        for op, args, kind in cases:
            with self.subTest(op=op, args=args):
                self.assertTrue(self.error_of(op, *args).startswith(kind + ": "))
        self.assertEqual(self.bridge.call("design_order_lines", handle, {})["matches"],
                         len(self.bridge.call("order_preview", project)["lines"]), "a refused call leaves the order kept")


if __name__ == "__main__":
    main()
