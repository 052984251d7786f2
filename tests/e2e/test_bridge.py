"""End-to-end tests: every operation through tolvik-bridge, each test in a fresh data folder."""
import json
import os
import shutil
import stat
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from bridge import NOW, Bridge, run_once  # noqa: E402
from fixtures import KEYWAY_IDS, DataFolderTest, file_layout, main, read_json, runner, sample_document, temp_folder  # noqa: E402,F401

class StartUp(DataFolderTest):
    def test_seeds_keyways_and_sample_byte_for_byte(self):
        self.bridge.call("keyways")  # start-up has finished once the first answer arrives
        table = read_json(self.data / "keyways.json")
        self.assertEqual(list(table), ["_comment", "keyways"])
        self.assertEqual(list(table["keyways"]), KEYWAY_IDS)
        expected = sample_document()
        expected["created"] = NOW
        expected["modified"] = NOW
        expected["file"] = "Cedar_Court_Apartments.json"
        self.assertEqual((self.projects / "Cedar_Court_Apartments.json").read_bytes(), file_layout(expected).encode())
        self.assertEqual(sorted(os.listdir(self.projects)), ["Cedar_Court_Apartments.json"])
        self.assertEqual(self.bridge.startup, [])
        self.assertFalse((self.data / "settings.json").exists())

    def test_damaged_keyway_file_survives_and_is_reported(self):
        self.bridge.close()
        damaged = b'{"keyways": {"SC1": '
        (self.data / "keyways.json").write_bytes(damaged)
        code, lines, _ = run_once(self.data, ['{"op": "keyways", "args": []}'])
        self.assertEqual(code, 0)
        self.assertTrue(lines[0].startswith("[keyways] keyways.json could not be read ("), lines[0])
        self.assertTrue(lines[0].endswith(") - built-in keyways in use."), lines[0])
        self.assertEqual(list(json.loads(lines[1])["result"]["keyways"]), KEYWAY_IDS)
        self.assertEqual((self.data / "keyways.json").read_bytes(), damaged)
        self.bridge = Bridge(self.data)

    def test_sample_only_into_an_empty_projects_folder(self):
        self.bridge.call("keyways")
        for entry in self.projects.iterdir():
            entry.unlink()
        (self.projects / "empty folder").mkdir()
        self.restart().call("keyways")
        self.assertEqual(os.listdir(self.projects), ["empty folder"])
        (self.projects / "empty folder").rmdir()
        self.restart().call("keyways")
        self.assertEqual(os.listdir(self.projects), ["Cedar_Court_Apartments.json"])

    def test_data_folder_that_cannot_be_made_stops_the_start(self):
        blocker = self.tmp / "a file"
        blocker.write_text("x")
        code, lines, err = run_once(blocker, ['{"op": "keyways", "args": []}'])
        self.assertNotEqual(code, 0)
        self.assertEqual(lines, [])
        self.assertIn("FileError", err)


class DataFolderRules(unittest.TestCase):
    """The program folder decides where the data lives: a copy of the runner in a folder of its own."""

    def setUp(self):
        self.tmp = temp_folder("tolvik-dirs-")
        self.prog = self.tmp / "prog"
        self.prog.mkdir()
        self.exe = self.prog / os.path.basename(runner())
        shutil.copy2(runner(), self.exe)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def data_dir(self, markers, tolvik_data=None, appdata=None):
        for name in ["portable.txt", "installed.txt"]:
            (self.prog / name).unlink(missing_ok=True)
        for name in markers:
            (self.prog / name).write_text("")
        env = {"TOLVIK_DATA": tolvik_data, "APPDATA": appdata}
        full = {k: v for k, v in os.environ.items() if k not in ("TOLVIK_DATA", "APPDATA")}
        full.update({k: v for k, v in env.items() if v is not None})
        full["TOLVIK_NOW"] = NOW
        done = subprocess.run([str(self.exe)], input=b'{"op": "get_settings", "args": []}\n', capture_output=True,
                              env=full)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return json.loads(done.stdout.decode().splitlines()[-1])["result"]["data_dir"]

    def test_rules(self):
        appdata = str(self.tmp / "roaming")
        elsewhere = str(self.tmp / "elsewhere")
        cases = [
            # markers, TOLVIK_DATA, APPDATA, expected data folder
            ([], None, None, str(self.prog)),
            ([], "", None, str(self.prog)),
            ([], elsewhere, None, elsewhere),
            (["portable.txt"], elsewhere, None, elsewhere),
            (["portable.txt"], None, appdata, str(self.prog)),
            (["portable.txt", "installed.txt"], None, appdata, str(self.prog)),
            (["installed.txt"], None, None, str(self.prog / "Tolvik")),
            (["installed.txt"], None, "", str(self.prog / "Tolvik")),
            (["installed.txt"], None, appdata, os.path.join(appdata, "Tolvik")),
        ]
        for markers, tolvik_data, app, expected in cases:
            with self.subTest(markers=markers, tolvik_data=tolvik_data, appdata=app):
                self.assertEqual(self.data_dir(markers, tolvik_data, app), expected)
                self.assertTrue(os.path.isfile(os.path.join(expected, "keyways.json")))
                self.assertFalse((self.prog / ".tolvik_write_test").exists())


class Protocol(DataFolderTest):
    def test_menu(self):
        done = subprocess.run([runner(), "--menu"], capture_output=True)
        self.assertEqual(done.returncode, 0)
        bar = json.loads(done.stdout)
        self.assertEqual([m["title"] for m in bar], ["File", "Print and export", "Settings", "Help"])
        self.assertEqual(bar[0]["items"][:3], [{"label": "New project", "command": "new"},
                                               {"label": "Open project from a file...", "command": "open"},
                                               {"separator": True}])
        self.assertEqual(bar[0]["items"][-1], {"label": "Exit", "command": None})
        commands = [i["command"] for m in bar for i in m["items"] if i.get("command")]
        self.assertEqual(commands, ["new", "open", "save", "savecopy", "backup", "restore", "folder", "x:pin_html",
                                    "x:pin_xlsx", "x:sched_html", "x:sched_xlsx", "x:html", "x:xlsx",
                                    "x:order_xlsx", "x:order_html", "x:order_csv", "set:business", "set:app",
                                    "set:print", "guide", "about"])
        labels = [i["label"] for m in bar for i in m["items"] if "label" in i]
        self.assertIn("Key order - csv for the cutting machine", labels)
        self.assertIn("Back up all projects...", labels)
        self.assertEqual(sum(1 for i in bar[0]["items"] if i.get("separator")), 4)
        self.assertEqual(sum(1 for i in bar[1]["items"] if i.get("separator")), 3)

    def test_menu_operation_adds_the_shortcuts_to_the_menu_bar(self):
        printed = json.loads(subprocess.run([runner(), "--menu"], capture_output=True, check=True).stdout)
        answered = self.bridge.call("menu")
        keys = {i["label"]: i.pop("shortcut") for m in answered for i in m["items"] if "shortcut" in i}
        self.assertEqual(keys, {"New project": "Ctrl+N", "Open project from a file...": "Ctrl+O",
                                "Save project": "Ctrl+S", "Exit": "Ctrl+Q"})
        self.assertEqual(answered, printed)  # otherwise the same bar, in the same order
        self.assertEqual(self.bridge.request("menu", 1)["result"], {"error": "TypeError: menu takes 0 arguments, 1 given"})

    def test_failures_no_guard_catches(self):
        cases = [
            ("not json at all", "ValueError"),
            ("[1, 2]", "ValueError"),
            ('{"args": []}', "TypeError"),
            ('{"op": "no_such_operation", "args": []}', "KeyError"),
            ('{"op": "keyways", "args": {"a": 1}}', "TypeError"),
            ('{"op": "keyways", "args": [], "answers": [5]}', "TypeError"),
            ('{"op": "save_csv", "args": [5]}', "TypeError"),
            ('{"op": "save_csv", "args": []}', "TypeError"),
        ]
        for line, kind in cases:
            with self.subTest(line=line):
                answer = self.bridge.raw(line)
                self.assertEqual(list(answer), ["uncaught", "dialogs", "opened"])
                self.assertTrue(answer["uncaught"].startswith(kind + ": "), answer)
        self.assertIn("keyways", self.bridge.call("keyways"))

    def test_every_operation_refuses_a_wrong_number_of_arguments(self):
        counts = {"save_csv": 1, "keyways": 0, "save_keyways": 1, "reset_keyways": 0, "get_settings": 0,
                  "save_settings": 1, "set_last_view": 1, "build": 1, "blade": 2, "auto_plan": 2,
                  "survey_build": 1, "survey_audit": 1, "survey_opens": 2,
                  "list_projects": 0, "load_project": 1, "open_last": 0, "set_locked": 2, "save_project": 1,
                  "delete_project": 1, "import_project": 0, "survey_import": 1, "save_project_copy": 1, "backup": 0, "restore": 0,
                  "export": 2, "reveal": 0, "design": 2, "design_labels": 2, "design_keys": 2, "design_locks": 2,
                  "design_children": 3, "design_order": 2, "design_order_lines": 2, "label_moves": 3,
                  "design_audit": 2, "design_audit_locks": 2, "design_opens": 3, "design_opens_locks": 2,
                  "survey_expand": 2, "survey_held": 2, "survey_held_keys": 2, "survey_held_locks": 2,
                  "survey_held_audit": 2, "survey_held_audit_locks": 2, "survey_held_opens": 2,
                  "survey_held_opens_locks": 2}
        most = {"export": 3, "reveal": 1, "design": 3}
        for op, n in counts.items():
            for given in [n - 1, most.get(op, n) + 1]:
                if given < 0:
                    continue
                with self.subTest(op=op, given=given):
                    answer = self.bridge.request(op, *([{}] * given))
                    if op == "save_csv":
                        self.assertIn("uncaught", answer)
                        continue
                    self.assertEqual(list(answer["result"]), ["error"])
                    self.assertTrue(answer["result"]["error"].startswith("TypeError: " + op + " takes "), answer)
                    self.assertEqual(answer["dialogs"], [])

    def test_wrongly_typed_arguments_answer_with_the_error_object(self):
        cases = [
            ("save_keyways", [[1, 2]]),
            ("save_keyways", [{"SC1": "not a map"}]),
            ("save_settings", [[1]]),
            ("save_settings", [{"business": [1]}]),
            ("build", [None]),
            ("build", [{"tmk": "x"}]),
            ("blade", ["SC1", "24130"]),
            ("blade", ["SC1", [2, "x", 1, 3, 0]]),
            ("auto_plan", [{"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0]}, [8]]),
            ("auto_plan", [{"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0]}, {"two": 8}]),
            ("auto_plan", [{"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0]}, {"2": "many"}]),
            ("load_project", [5]),
            ("load_project", [None]),
            ("load_project", ["no such file.json"]),
            ("set_locked", [[], True]),
            ("save_project", ["text"]),
            ("save_project", [{"name": ["a"]}]),
            ("delete_project", [{}]),
            ("save_project_copy", [7]),
        ]
        for op, args in cases:
            with self.subTest(op=op, args=args):
                answer = self.bridge.request(op, *args)
                self.assertEqual(list(answer["result"]), ["error"], answer)
                self.assertRegex(answer["result"]["error"], r"^[A-Za-z]+Error: .+")

    def test_blank_lines_are_not_requests(self):
        code, lines, _ = run_once(self.data, ["", '{"op": "set_last_view", "args": ["x"]}', "   "])
        self.assertEqual(code, 0)
        self.assertEqual(len(lines), 1)
        self.assertEqual(json.loads(lines[0]), {"result": {"ok": True}, "dialogs": [], "opened": []})


class Keyways(DataFolderTest):
    def test_save_then_reset(self):
        table = self.bridge.call("keyways")
        self.assertEqual(table["step"], 2)
        self.assertEqual(table["file"], str(self.data / "keyways.json"))
        edited = {"SC1": {"pins": 6, "extra": "kept"}, "ZZ": {"pins": 4}}
        saved = self.bridge.call("save_keyways", edited)
        self.assertEqual(list(saved), ["keyways", "file"])
        self.assertEqual(list(saved["keyways"]), ["SC1", "ZZ"])
        self.assertEqual(saved["keyways"]["SC1"]["pins"], 6)
        self.assertEqual(list(saved["keyways"]["SC1"])[-1], "extra")
        self.assertEqual(list(read_json(self.data / "keyways.json")["keyways"]), ["SC1", "ZZ"])
        # the active table is the saved one: a system on ZZ draws four cuts
        self.assertIn("spec", self.bridge.call("blade", "ZZ", [1, 2, 3, 4]))

        before = (self.data / "keyways.json").read_bytes()
        self.error_of("save_keyways", {"SC1": {"pins": "many"}})
        self.assertEqual((self.data / "keyways.json").read_bytes(), before)

        reset = self.bridge.call("reset_keyways")
        self.assertEqual(list(reset), ["keyways"])
        self.assertEqual(list(reset["keyways"]), KEYWAY_IDS)
        self.assertEqual(list(read_json(self.data / "keyways.json")["keyways"]), KEYWAY_IDS)


SYSTEM = sample_document()["system"]


class Build(DataFolderTest):
    def test_design_result_of_the_sample(self):
        result = self.bridge.call("build", SYSTEM)
        self.assertEqual(list(result), ["spec", "levels", "nodes", "counts", "warnings", "setup", "tmk_bitting",
                                        "pinning", "doors", "options", "kit"])
        self.assertEqual(result["tmk_bitting"], "24130")
        self.assertEqual(len(result["pinning"]), 32)
        self.assertEqual(len(result["doors"]), 8)
        self.assertEqual(result["options"], [[0, 4, 6, 8], [0, 2, 6, 8], [3, 5, 7, 9], [0, 5, 7, 9], [2, 4, 6, 8]])

    def test_options_follow_the_tmk_as_sent(self):
        longer = json.loads(json.dumps(SYSTEM))
        longer["tmk"] = [2, 4, 1, 3, 0, 5, 5]
        self.assertEqual(len(self.bridge.call("build", longer)["options"]), 5)
        two_levels = json.loads(json.dumps(SYSTEM))
        two_levels["levels"] = 2
        for c in two_levels["chambers"]:
            if c["role"] == 3:
                c["role"] = 1
                c["opts"] = []
        self.assertEqual(self.bridge.call("build", two_levels)["doors"], [])

    def test_malformed_system(self):
        for system in [{}, {"levels": 3, "chambers": []}, {"tmk": ["a", 4, 1, 3, 0], "levels": 3, "chambers": []}]:
            with self.subTest(system=system):
                self.error_of("build", system)

    def test_auto_plan_worked_example(self):
        plan = self.bridge.call("auto_plan", {"keyway": "SC1", "levels": 3, "tmk": [2, 4, 1, 3, 0]},
                                {"2": 8, "3": "4"})
        self.assertEqual(plan["chambers"], [{"role": 2, "opts": [4, 6]}, {"role": 2, "opts": [0, 2, 6, 8]},
                                            {"role": 1, "opts": []}, {"role": 1, "opts": []},
                                            {"role": 3, "opts": [2, 4, 6, 8]}])
        self.assertEqual(plan["notes"], ["Chambers 3, 4 left constant - no master pin there, so fewer phantom keys."])
        self.assertEqual(plan["caps"], [4, 4, 4, 4, 4])


class Blade(DataFolderTest):
    def test_sample_key(self):
        result = self.bridge.call("blade", "SC1", [2, 4, 1, 3, 0])
        self.assertEqual(list(result), ["svg", "spec"])
        self.assertEqual(result["spec"]["name"], "Schlage SC1")
        svg = result["svg"]
        self.assertTrue(svg.startswith('<svg viewBox="0 0 348.8 154.94" width="348.8" height="154.94" '
                                       'xmlns="http://www.w3.org/2000/svg" class="blade" role="img">'
                                       '<polygon points="16.0,129.6 16.0,16.0 16.53,16.0 '), svg[:300])
        self.assertIn(' 332.27,16.0 332.8,16.0 332.8,129.6" fill="#C9A227" stroke="#1B1F23" stroke-width="1.28" '
                      'stroke-linejoin="round"/>', svg)
        self.assertIn('<line x1="35.2" y1="16.0" x2="35.2" y2="129.6" stroke="#6A7280" stroke-width="0.90" '
                      'stroke-dasharray="2.6 2.6"/>', svg)
        self.assertIn('<line x1="109.12" y1="129.6" x2="109.12" y2="133.632" stroke="#6A7280" '
                      'stroke-width="0.90"/><text x="109.12" y="145.152" text-anchor="middle" font-size="11.5" '
                      'font-family="IBM Plex Mono, Consolas, monospace" fill="#1B1F23">2</text>', svg)
        self.assertTrue(svg.endswith("</svg>"))
        self.assertEqual(svg.count("<text "), 5)
        points = svg.split('points="')[1].split('"')[0].split(" ")
        self.assertEqual(len(points), 603)

    def test_number_of_cuts(self):
        self.assertEqual(self.bridge.call("blade", "SC1", [2, 4, 1, 3]), {"svg": ""})
        more = self.bridge.call("blade", "SC1", [2, "4", 1.9, 3, 0, 7, 7])
        self.assertEqual(more["svg"].count("<text "), 5)
        self.assertIn(">1</text>", more["svg"])
        custom = self.bridge.call("blade", "NOPE", [1, 2, 3, 4, 5])
        self.assertEqual(custom["spec"]["name"], "Custom")
        self.assertEqual(custom, self.bridge.call("blade", None, [1, 2, 3, 4, 5]))


class Settings(DataFolderTest):
    def settings_file(self):
        return read_json(self.data / "settings.json")

    def test_defaults_without_a_file(self):
        result = self.bridge.call("get_settings")
        self.assertEqual(list(result), ["settings", "file", "app", "version", "data_dir", "program_dir", "themes"])
        self.assertEqual(result["settings"], {
            "business": {"name": "", "address": "", "phone": "", "email": "", "website": ""},
            "prepared_by": "", "theme": {"app": "brass", "mode": "system", "print": "brass"},
            "last_view": "projects", "last_project": ""})
        self.assertEqual((result["app"], result["version"]), ("Tolvik", "1.0.0"))
        self.assertEqual(result["data_dir"], str(self.data))
        self.assertEqual(result["program_dir"], os.path.dirname(os.path.realpath(runner())))
        self.assertEqual(len(result["themes"]["print"]), 7)
        self.assertFalse((self.data / "settings.json").exists())

    def test_cleaning_on_reading(self):
        (self.data / "settings.json").write_text(json.dumps({
            "business": {"name": 12, "fax": "555", "phone": None}, "prepared_by": 0,
            "theme": {"app": "plain", "mode": "Dark", "print": "plain"}, "last_view": 5, "extra": 1}))
        s = self.bridge.call("get_settings")["settings"]
        self.assertEqual(s["business"], {"name": "12", "address": "", "phone": "", "email": "", "website": ""})
        self.assertEqual(s["prepared_by"], "")
        self.assertEqual(s["theme"], {"app": "brass", "mode": "system", "print": "plain"})
        self.assertEqual(s["last_view"], "5")
        self.assertNotIn("extra", s)

    def test_wrong_shapes_fail_every_reader(self):
        for content in ['[1]', '{"business": "x"}', '{"theme": {"app": ["steel"]}}', '{"theme": {"print": {}}}']:
            with self.subTest(content=content):
                (self.data / "settings.json").write_text(content)
                for op, args in [("get_settings", []), ("set_last_view", ["x"]), ("open_last", []),
                                 ("export", [sample_document(), "html"])]:
                    self.error_of(op, *args)
                self.assertEqual((self.data / "settings.json").read_text(), content)
        for content in ["not json", '{"prepared_by": "P", "x": 1e400}']:
            (self.data / "settings.json").write_text(content)
            self.assertEqual(self.bridge.call("get_settings")["settings"]["last_view"], "projects")

    def test_three_write_paths(self):
        self.bridge.call("set_last_view", "schedule")
        self.bridge.call("load_project", "Cedar_Court_Apartments.json")
        saved = self.bridge.call("save_settings", {
            "business": {"name": "Lock & Key", "fax": "1"}, "prepared_by": "Ann",
            "theme": {"app": "nonsense", "print": "plain"}, "last_view": "x", "last_project": "y"})
        self.assertEqual(list(saved), ["settings", "file"])
        s = saved["settings"]
        self.assertEqual(s["business"]["name"], "Lock & Key")
        self.assertNotIn("fax", s["business"])
        self.assertEqual(s["theme"], {"app": "brass", "mode": "system", "print": "plain"})
        self.assertEqual((s["last_view"], s["last_project"]), ("schedule", "Cedar_Court_Apartments.json"))
        # the unchecked id stays in the file until the next cleaned write replaces it
        self.assertEqual(self.settings_file()["theme"]["app"], "nonsense")
        path = self.data / "settings.json"
        before = path.stat().st_mtime_ns
        os.utime(path, ns=(before - 10**9, before - 10**9))
        self.bridge.call("load_project", "Cedar_Court_Apartments.json")  # already recorded: no write
        self.assertEqual(path.stat().st_mtime_ns, before - 10**9)
        self.assertEqual(self.settings_file()["theme"]["app"], "nonsense")
        self.bridge.call("set_last_view", 7)
        self.assertEqual(self.settings_file()["theme"]["app"], "brass")
        self.assertEqual(self.settings_file()["last_view"], "7")

    def test_theme_ids_that_are_lists_or_maps_are_refused(self):
        self.bridge.call("set_last_view", "pinning")
        before = (self.data / "settings.json").read_bytes()
        for theme in [{"app": ["steel"]}, {"print": {"id": "plain"}}]:
            with self.subTest(theme=theme):
                self.assertIn("theme", self.error_of("save_settings", {"theme": theme}))
                self.assertEqual((self.data / "settings.json").read_bytes(), before)
        s = self.bridge.call("save_settings", {"theme": {"app": None, "mode": ["x"]}})["settings"]
        self.assertEqual(s["theme"], {"app": "brass", "mode": "system", "print": "brass"})
        self.assertEqual(self.settings_file()["theme"], {"app": None, "mode": ["x"], "print": "brass"})


class Projects(DataFolderTest):
    SAMPLE = "Cedar_Court_Apartments.json"

    def load(self, file):
        return self.bridge.call("load_project", file)["project"]

    def test_list_load_and_reopen(self):
        listed = self.bridge.call("list_projects")["projects"]
        self.assertEqual(listed, [{"file": self.SAMPLE, "name": "Cedar Court Apartments", "modified": NOW,
                                   "levels": 3, "keyway": "SC1", "tmk": "24130"}])
        (self.projects / "b.json").write_text('{"system": {"tmk": [10, 2]}}')
        (self.projects / "A.json").write_text('{"name": null, "system": {"tmk": "999"}}')
        (self.projects / "upper.JSON").write_text('{"name": "upper"}')
        listed = self.bridge.call("list_projects")["projects"]
        self.assertEqual([p["file"] for p in listed], ["A.json", self.SAMPLE, "b.json"])
        self.assertEqual((listed[0]["name"], listed[0]["tmk"]), (None, "999"))
        self.assertEqual((listed[2]["name"], listed[2]["tmk"], listed[2]["levels"]), ("b", "102", None))

        self.assertEqual(self.bridge.call("open_last")["project"]["name"], None)  # first by code point
        self.assertEqual(read_json(self.data / "settings.json")["last_project"], "A.json")
        self.load(self.SAMPLE)
        self.assertEqual(self.bridge.call("open_last")["project"]["file"], self.SAMPLE)
        self.bridge.call("delete_project", self.SAMPLE)
        self.assertEqual(self.bridge.call("open_last")["project"]["name"], None)
        for f in ["A.json", "b.json"]:
            self.bridge.call("delete_project", f)
        self.assertEqual(self.bridge.call("open_last"), {"project": None})

    def test_damaged_files_are_skipped(self):
        bad = {"broken.json": "{not json", "huge.json": '{"system": {"tmk": [1e400]}}', "list.json": "[1, 2]", "sys.json": '{"system": []}',
               "sysnull.json": '{"system": null}', "tmk.json": '{"system": {"tmk": 5}}',
               "tmknull.json": '{"system": {"tmk": null}}'}
        for name, content in bad.items():
            (self.projects / name).write_text(content)
        (self.projects / "folder.json").mkdir()
        listed = self.bridge.call("list_projects")["projects"]
        self.assertEqual([p["file"] for p in listed], [self.SAMPLE])
        self.error_of("load_project", "broken.json")
        self.error_of("load_project", "folder.json")

    def test_save_stamps_and_never_takes_another_projects_file(self):
        doc = {"name": "Cedar  Court Apartments!", "system": {}}
        first = self.bridge.call("save_project", doc)
        self.assertEqual(list(first), ["file", "modified", "dir"])
        self.assertEqual(first, {"file": "Cedar_Court_Apartments_2.json", "modified": NOW, "dir": str(self.projects)})
        self.assertEqual(self.load(self.SAMPLE)["name"], "Cedar Court Apartments")
        written = read_json(self.projects / "Cedar_Court_Apartments_2.json")
        self.assertEqual(list(written), ["name", "system", "modified", "created", "file"])
        self.assertEqual(self.bridge.call("save_project", doc)["file"], "Cedar_Court_Apartments_3.json")
        # a document that has its file keeps it, whatever its name says now
        again = dict(written, name="Renamed", created="")
        self.assertEqual(self.bridge.call("save_project", again)["file"], "Cedar_Court_Apartments_2.json")
        self.assertEqual(read_json(self.projects / "Cedar_Court_Apartments_2.json")["created"], "")
        self.assertEqual(read_json(self.data / "settings.json")["last_project"], "Cedar_Court_Apartments_2.json")
        self.assertEqual(self.bridge.call("save_project", {"name": "x" * 70})["file"], "x" * 60 + ".json")
        self.assertEqual(self.bridge.call("save_project", {"name": " ?! "})["file"], "project.json")
        self.assertEqual(self.bridge.call("save_project", {})["file"], "project_2.json")

    def test_names_from_the_page_stay_in_the_projects_folder(self):
        outside = self.tmp / "outside.json"
        outside.write_text('{"name": "outside"}')
        for file in ["../outside.json", str(outside), "..\\outside.json", "sub/dir\\outside.json"]:
            with self.subTest(file=file):
                saved = self.bridge.call("save_project", {"name": "n", "file": file})
                self.assertEqual(saved["file"], "outside.json")
                self.assertEqual(self.load(file)["name"], "n")
        self.assertEqual(json.loads(outside.read_text()), {"name": "outside"})
        self.bridge.call("delete_project", "../outside.json")
        self.assertTrue(outside.exists())
        self.assertFalse((self.projects / "outside.json").exists())
        for file in ["", "..", ".", "a/", "..\\..", "x/.."]:
            with self.subTest(file=file):
                self.error_of("load_project", file)
                self.error_of("delete_project", file)
                if file:  # an empty file member counts as none: the document is new
                    self.error_of("save_project", {"file": file})
        self.assertTrue(self.projects.is_dir())
        self.assertEqual(self.bridge.call("delete_project", "never.json"), {"ok": True})

    def test_set_locked(self):
        doc = self.load(self.SAMPLE)
        for value, locked in [(True, True), ("yes", True), ([0], True), (False, False), (0, False), ("", False),
                              (None, False), ([], False)]:
            with self.subTest(value=value):
                result = self.bridge.call("set_locked", doc, value)
                self.assertEqual(list(result), ["file", "modified", "dir"])
                written = read_json(self.projects / self.SAMPLE)
                self.assertEqual(written["locked"], locked)
                self.assertEqual(written["locked_at"], "05 Mar 2025" if locked else "")

    def test_import_and_copy(self):
        source = self.tmp / "from elsewhere.json"
        source.write_text(json.dumps({"name": "Cedar Court Apartments", "system": {}, "file": "../../evil.json"}))
        imported = self.bridge.request("import_project", answers=[str(source)])
        self.assertEqual(imported["dialogs"], [{"save": False, "name": "", "types": ["Key project (*.json)"],
                                                "directory": str(self.data)}])
        self.assertEqual(imported["result"]["path"], str(source))
        self.assertEqual(imported["result"]["project"]["file"], "Cedar_Court_Apartments_2.json")
        self.assertEqual(self.load(self.SAMPLE)["notes"][:6], "Sample")
        self.assertEqual(read_json(self.projects / "Cedar_Court_Apartments_2.json")["file"],
                         "Cedar_Court_Apartments_2.json")
        self.assertNotIn("modified", read_json(self.projects / "Cedar_Court_Apartments_2.json"))

        self.assertEqual(self.bridge.call("import_project"), {"cancelled": True})
        self.assertEqual(self.bridge.call("import_project", answers=[None]), {"cancelled": True})
        for content in ['{"name": "no system"}', '[1]', '"text"']:
            with self.subTest(content=content):
                source.write_text(content)
                self.assertEqual(self.bridge.call("import_project", answers=[str(source)]),
                                 {"error": "That file is not a key project."})
        source.write_text('{"name": 5, "system": {}}')
        self.error_of("import_project", answers=[str(source)])
        source.write_text('{broken')
        self.error_of("import_project", answers=[str(source)])
        self.error_of("import_project", answers=[str(self.tmp / "missing.json")])

        doc = self.load(self.SAMPLE)
        target = self.tmp / "copy without extension"
        copied = self.bridge.request("save_project_copy", doc, answers=[str(target)])
        self.assertEqual(copied["result"], {"path": str(target)})
        self.assertEqual(copied["dialogs"][0]["name"], "Cedar_Court_Apartments.json")
        self.assertTrue(copied["dialogs"][0]["save"])
        self.assertEqual(read_json(target), doc)
        self.assertEqual(self.bridge.call("save_project_copy", doc), {"cancelled": True})


class BackupRestore(DataFolderTest):
    def backup(self, path):
        answer = self.bridge.request("backup", answers=[str(path)])
        self.assertEqual(answer["dialogs"], [{"save": True, "name": "tolvik_backup_20250305.zip",
                                              "types": ["Zip archive (*.zip)"], "directory": str(self.data)}])
        return answer["result"]

    def restore(self, path):
        return self.bridge.call("restore", answers=[str(path)])

    def test_round_trip(self):
        self.bridge.call("save_project", {"name": "Second", "system": {}})
        self.bridge.call("save_csv", "a,b\n1,2\n")
        archive = self.tmp / "backup"
        result = self.backup(archive)
        self.assertEqual(result, {"path": str(archive), "projects": 2})
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            names = z.namelist()
            self.assertEqual(sorted(names[:2]), ["projects/Cedar_Court_Apartments.json", "projects/Second.json"])
            self.assertEqual(names[2:], ["keyways.json", "decoded_keys.csv"])
            for info in z.infolist():
                self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                source = self.data / info.filename
                self.assertEqual(z.read(info), source.read_bytes())
                mtime = __import__("datetime").datetime(*info.date_time).timestamp()
                self.assertLess(abs(mtime - source.stat().st_mtime), 2.5)
        if shutil.which("unzip"):
            self.assertEqual(subprocess.run(["unzip", "-tq", str(archive)], capture_output=True).returncode, 0)

        log_before = (self.data / "decoded_keys.csv").read_bytes()
        (self.data / "decoded_keys.csv").write_bytes(log_before + b"later\n")
        for p in self.projects.iterdir():
            p.unlink()
        (self.projects / "stays.json").write_text('{"name": "stays"}')
        self.bridge.call("reset_keyways")
        self.bridge.call("save_keyways", {"ONLY": {"pins": 4}})
        restored = self.restore(archive)
        self.assertEqual(restored["projects"], 2)
        self.assertEqual(list(restored["keyways"]), KEYWAY_IDS)
        self.assertEqual(sorted(os.listdir(self.projects)),
                         ["Cedar_Court_Apartments.json", "Second.json", "stays.json"])
        self.assertEqual((self.data / "decoded_keys.csv").read_bytes(), log_before + b"later\n")

    def test_empty_backup(self):
        for p in self.projects.iterdir():
            p.unlink()
        (self.data / "keyways.json").unlink()
        archive = self.tmp / "empty.zip"
        self.assertEqual(self.backup(archive), {"path": str(archive), "projects": 0})
        with zipfile.ZipFile(archive) as z:
            self.assertEqual(z.namelist(), [])
        self.assertEqual(self.restore(archive)["projects"], 0)

    def test_archive_from_another_tool_by_the_routing_rules(self):
        archive = self.tmp / "other.zip"
        keyways = read_json(self.data / "keyways.json")
        one = {"_comment": "x", "keyways": {"ONE": {"pins": 4}}}
        two = {"_comment": "x", "keyways": {"TWO": {"pins": 6}}}
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as z:
            z.writestr("projects/", "")
            z.writestr("projects/plain.json", '{"name": "plain"}')
            z.writestr("projects/deep/er/nested.json", '{"name": "nested"}')
            z.writestr("projects/keyways.json", '{"name": "a project called keyways"}')
            z.writestr("projects\\back.json", '{"name": "back"}')
            z.writestr("projects/../../climbed.json", '{"name": "climbed"}')
            z.writestr("projects/..\\..\\..\\climbed2.json", '{"name": "climbed2"}')
            z.writestr("Projects/case.json", "{}")
            z.writestr("projects/upper.JSON", "{}")
            z.writestr("../../keyways.csv", "x")
            z.writestr("/abs/escape.json", "{}")
            z.writestr("projects/..", "{}")
            z.writestr("some/where/keyways.json", json.dumps(one))
            z.writestr("keyways.json", json.dumps(two))
            z.writestr("decoded_keys.csv", "not restored")
        result = self.restore(archive)
        self.assertEqual(result["projects"], 6)
        self.assertEqual(list(result["keyways"]), ["TWO"])
        self.assertEqual(sorted(os.listdir(self.projects)),
                         ["Cedar_Court_Apartments.json", "back.json", "climbed.json", "climbed2.json", "keyways.json",
                          "nested.json", "plain.json"])
        self.assertEqual(sorted(os.listdir(self.data)), ["keyways.json", "projects"])
        self.assertEqual(sorted(os.listdir(self.tmp)), ["data", "other.zip"])
        self.assertEqual(list(read_json(self.data / "keyways.json")["keyways"]), ["TWO"])
        self.assertEqual(list(self.bridge.call("keyways")["keyways"]), ["TWO"])
        self.assertNotEqual(keyways, read_json(self.data / "keyways.json"))

    def test_unreadable_project_stops_the_backup_with_a_valid_archive(self):
        (self.projects / "a folder.json").mkdir()
        archive = self.tmp / "partial.zip"
        self.assertIn("a folder.json", self.error_of("backup", answers=[str(archive)]))
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            self.assertNotIn("keyways.json", z.namelist())

    def test_not_an_archive(self):
        for name, content in [("bad.zip", "this is not a zip archive"), ("empty.zip", "")]:
            bad = self.tmp / name
            bad.write_text(content)
            self.assertIn(name + " is not a zip archive", self.error_of("restore", answers=[str(bad)]))
        self.error_of("restore", answers=[str(self.tmp / "missing.zip")])
        self.assertEqual(self.bridge.call("restore"), {"cancelled": True})
        self.assertEqual(self.bridge.call("backup"), {"cancelled": True})
        self.error_of("backup", answers=[str(self.tmp / "no folder" / "x.zip")])


class DecoderLog(DataFolderTest):
    def log(self):
        return (self.data / "decoded_keys.csv").read_bytes()

    def test_header_once_and_stamps(self):
        path = self.bridge.call("save_csv", 'key,cuts\r\nA,"2,4"\r\n\r\nB,1\r\n')
        self.assertEqual(path, str(self.data / "decoded_keys.csv"))
        stamp = ',"%s"\n' % NOW
        self.assertEqual(self.log(), ('key,cuts' + stamp + 'A,"2,4"' + stamp + '\n' + 'B,1' + stamp).encode())
        self.bridge.call("save_csv", "head\nC\nD\nE")
        self.assertEqual(self.log().decode().splitlines()[-3:], ["C" + stamp[:-1], "D" + stamp[:-1],
                                                                 "E" + stamp[:-1]])
        before = self.log()
        self.assertEqual(self.bridge.call("save_csv", "only a header\n"), path)
        self.assertEqual(self.log(), before)

    def test_every_line_break(self):
        breaks = ["\n", "\r\n", "\r", "\x0b", "\x0c", "\x1c", "\x1d", "\x1e", "\x85", "\u2028", "\u2029"]
        text = "h" + "".join("%s%d" % (b, i) for i, b in enumerate(breaks)) + "\n"
        self.bridge.call("save_csv", text)
        lines = self.log().decode().split("\n")
        self.assertEqual(lines[-1], "")
        self.assertEqual([l.split(",")[0] for l in lines[:-1]], ["h"] + [str(i) for i in range(len(breaks))])
        self.assertNotIn(b"\r", self.log())

    def test_empty_log_counts_as_new(self):
        self.bridge.call("save_csv", "")
        self.assertEqual(self.log(), b"")
        self.bridge.call("save_csv", "header\nrow\n")
        self.assertTrue(self.log().startswith(b"header,"))
        self.assertTrue(self.bridge.request("save_csv", ["x"])["uncaught"].startswith("TypeError: "))


class Exports(DataFolderTest):
    def test_export_and_reveal_answer(self):
        project = {"name": "x", "system": SYSTEM}
        self.assertEqual(self.bridge.call("export", project, "html"), {"cancelled": True})
        target = self.tmp / "x.html"
        answer = self.bridge.request("export", project, "html", answers=[str(target)])
        self.assertEqual(answer["result"], {"path": str(target)})
        self.assertEqual(answer["opened"], [str(target)])
        self.assertTrue(target.read_text(encoding="utf-8").startswith("<!doctype html>"))
        answer = self.bridge.request("reveal")
        self.assertEqual((answer["result"], answer["opened"]), ({"ok": True}, [str(self.data)]))


if __name__ == "__main__":
    main()
