"""What files from elsewhere (backups, hand edits) and the page can do, through tolvik-bridge: every
hostile input answers with a result or the error object, and the program starts again afterwards."""
import json
import os
import sys
import warnings
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from bridge import Bridge  # noqa: E402
from fixtures import KEYWAY_IDS, DataFolderTest, main, read_json, runner, sample_document  # noqa: E402

MEMBER_LIMIT = 64 << 20
warnings.filterwarnings("ignore", "Duplicate name")  # duplicate members are one of the cases
DEEP = 300000
VALUE_LIMIT = 3000000  # values one JSON text may hold


def too_many_values():
    """A text one value past the limit: a list (one value) of VALUE_LIMIT empty lists."""
    return "[" + ",".join(["[]"] * VALUE_LIMIT) + "]"


def deep_keyways():
    return '{"keyways": {"X": {"note": ' + "[" * DEEP + "]" * DEEP + "}}}"


class HostileArchives(DataFolderTest):
    def archive(self, name, members, compression=zipfile.ZIP_DEFLATED):
        path = self.tmp / name
        with zipfile.ZipFile(path, "w", compression) as z:
            for member in members:
                if isinstance(member, zipfile.ZipInfo):  # a symbolic link's member, pointing out
                    z.writestr(member, "/etc/passwd")
                else:
                    z.writestr(*member)
        return path

    def symlink_member(self, name):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = (0o120777 << 16)
        return info

    def test_each_answers_and_the_program_starts_again(self):
        ok = ("projects/ok.json", '{"name": "ok"}')
        cases = [
            ("deep keyways.json", [ok, ("keyways.json", deep_keyways())]),
            ("oversized member", [("projects/big.json", " " * (MEMBER_LIMIT + 1)), ok]),
            ("very many members", [("projects/%d.json" % i, "") for i in range(50001)]),
            ("symlink members", [self.symlink_member("projects/link.json"), self.symlink_member("keyways.json"), ok]),
            ("climbing names", [("../../up.json", "{}"), ("projects/../../../up2.json", "{}"),
                                ("projects/..\\..\\up3.json", "{}"), ("/abs/projects/x.json", "{}"), ok]),
            ("duplicate names", [("projects/dup.json", '{"n": 1}'), ("projects/dup.json", '{"n": 2}'), ok]),
        ]
        for i, (what, members) in enumerate(cases):
            with self.subTest(archive=what):
                result = self.bridge.call("restore", answers=[str(self.archive("%d.zip" % i, members))])
                self.assertIsInstance(result, dict)
                if "error" not in result:
                    self.assertEqual(list(result), ["projects", "keyways", "problem", "refused"])
                # nothing lands outside the projects folder and the data folder's own files
                self.assertEqual(sorted(os.listdir(self.tmp)), sorted(["data"] + ["%d.zip" % j for j in range(i + 1)]))
                for entry in self.projects.iterdir():
                    self.assertTrue(entry.is_file() and not entry.is_symlink(), entry)
                self.restart()  # the program starts again on this data folder
                self.assertIn("keyways", self.bridge.call("keyways"))
                self.assertIn("projects", self.bridge.call("list_projects"))
                if what == "deep keyways.json":
                    self.assertEqual(result["projects"], 1)
                    self.assertEqual(list(result["keyways"]), KEYWAY_IDS)
                    self.assertIn("nested more than 256 levels deep", result["problem"])
                    self.assertEqual(len(self.bridge.startup), 1, self.bridge.startup)
                    self.bridge.call("reset_keyways")
                elif what == "oversized member":
                    self.assertEqual((result["projects"], result["refused"]), (1, ["projects/big.json"]))
                    self.assertFalse((self.projects / "big.json").exists())
                elif what == "very many members":
                    self.assertIn("50001 members", result["error"])
                    self.assertFalse((self.projects / "0.json").exists())
                elif what == "symlink members":
                    self.assertEqual((self.projects / "link.json").read_text(), "/etc/passwd")
                    self.assertTrue(result["problem"].startswith("keyways.json could not be read ("))
                    self.bridge.call("reset_keyways")
                elif what == "climbing names":
                    self.assertEqual(result["projects"], 3)
                elif what == "duplicate names":
                    self.assertEqual(read_json(self.projects / "dup.json"), {"n": 2})


class FromTheFiles(DataFolderTest):
    def test_deep_keyway_file_falls_back_at_start(self):
        (self.data / "keyways.json").write_text(deep_keyways())
        self.restart()
        self.assertEqual(len(self.bridge.startup), 1)
        self.assertIn("nested more than 256 levels deep", self.bridge.startup[0])
        table = self.bridge.call("keyways")
        self.assertEqual(list(table["keyways"]), KEYWAY_IDS)
        self.assertEqual(table["problem"], self.bridge.startup[0][len("[keyways] "):].rstrip("\n"))

    def test_keyway_problem_reaches_the_page(self):
        self.assertEqual(list(self.bridge.call("keyways")), ["keyways", "step", "file", "problem"])
        self.assertEqual(self.bridge.call("keyways")["problem"], "")
        (self.data / "keyways.json").write_text('{"keyways": {"GOOD": {"pins": 4}, "BAD": {"pins": "many"}}}')
        self.restart()
        self.assertEqual(self.bridge.call("keyways")["problem"], "skipped bad entries: BAD")
        self.bridge.call("save_keyways", {"GOOD": {"pins": 4}})
        self.assertEqual(self.bridge.call("keyways")["problem"], "")
        archive = self.tmp / "damaged.zip"
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("keyways.json", "{not json")
        restored = self.bridge.call("restore", answers=[str(archive)])
        self.assertTrue(restored["problem"].startswith("keyways.json could not be read ("), restored)
        self.assertEqual(self.bridge.call("keyways")["problem"], restored["problem"])
        self.bridge.call("reset_keyways")
        self.assertEqual(self.bridge.call("keyways")["problem"], "")

    def test_list_names_the_files_it_passed_over(self):
        for name, content in {"broken.json": "{not", "list.json": "[1]", "deep.json": "[" * 1000 + "]" * 1000}.items():
            (self.projects / name).write_text(content)
        (self.projects / "folder.json").mkdir()
        (self.projects / "link.json").symlink_to(self.projects / "Cedar_Court_Apartments.json")
        listed = self.bridge.call("list_projects")
        self.assertEqual(list(listed), ["projects", "skipped"])
        self.assertEqual([p["file"] for p in listed["projects"]], ["Cedar_Court_Apartments.json"])
        self.assertEqual(listed["skipped"], ["broken.json", "deep.json", "folder.json", "link.json", "list.json"])

    def test_a_file_of_too_many_values_is_refused_naming_the_limit(self):
        refused = "is made of more than %d values, the most Tolvik reads from one text" % VALUE_LIMIT
        (self.projects / "many.json").write_text(too_many_values())
        (self.projects / "broken.json").write_text("{not")
        listed = self.bridge.call("list_projects")
        self.assertEqual([p["file"] for p in listed["projects"]], ["Cedar_Court_Apartments.json"])
        self.assertEqual(listed["skipped"], ["broken.json",
                                             {"file": "many.json", "reason": "the project file many.json " + refused}])
        self.assertEqual(self.error_of("import_project", answers=[str(self.projects / "many.json")]),
                         "LimitError: the file many.json " + refused)
        self.assertEqual(self.error_of("import_project", answers=[str(self.projects / "broken.json")]),
                         "ValueError: the file broken.json is not valid JSON (parse error at line 1, column 3: syntax "
                         "error while parsing object key - invalid literal; last read: '{no'; expected string literal)")
        self.assertEqual(self.bridge.request("build", [[]] * VALUE_LIMIT)["uncaught"], "LimitError: the request " + refused)
        self.assertEqual(sorted(os.listdir(self.projects)), ["Cedar_Court_Apartments.json", "broken.json", "many.json"])

    def test_save_settings_mends_a_wrong_shaped_file(self):
        path = self.data / "settings.json"
        for content in ['[1]', '{"business": "x"}', '{"theme": {"app": ["steel"]}}']:
            with self.subTest(content=content):
                path.write_text(content)
                self.error_of("get_settings")
                saved = self.bridge.call("save_settings", {"prepared_by": "Ann"})
                self.assertEqual(saved["settings"]["prepared_by"], "Ann")
                self.assertEqual(saved["settings"]["last_view"], "projects")
                self.assertEqual((self.data / "settings.json.bad").read_text(), content)
                self.assertEqual(self.bridge.call("get_settings")["settings"]["prepared_by"], "Ann")
        # a file of the right shape is not set aside
        (self.data / "settings.json.bad").unlink()
        self.bridge.call("save_settings", {"prepared_by": "Bo"})
        self.assertFalse((self.data / "settings.json.bad").exists())


class FromThePage(DataFolderTest):
    def test_empty_or_relative_dialog_answers(self):
        work = self.tmp / "working folder"
        work.mkdir()
        archive = self.tmp / "b.zip"
        self.bridge.call("backup", answers=[str(archive)])
        here = os.getcwd()
        exe = os.path.abspath(runner())
        os.chdir(work)
        try:
            bridge = Bridge(self.data, exe=exe)
            doc = sample_document()
            for op, args in [("import_project", []), ("save_project_copy", [doc]), ("backup", []), ("restore", []),
                             ("export", [doc, "order_csv"]), ("export", [doc, "html"])]:
                with self.subTest(op=op, args=args[1:]):
                    self.assertEqual(bridge.call(op, *args, answers=[""]), {"cancelled": True})
                    for relative in ["b.zip", "sub/x.json", "."]:
                        result = bridge.call(op, *args, answers=[relative])
                        self.assertEqual(list(result), ["error"], result)
                        self.assertIn("not a full path", result["error"])
            self.assertEqual(bridge.close()[0], 0)
        finally:
            os.chdir(here)
        self.assertEqual(os.listdir(work), [])

    def test_project_files_end_in_json(self):
        (self.projects / "run.bat").write_text('{"name": "not a project"}')
        for file in ["run.bat", "x.desktop", "x.JSON", "x.json.exe", "json"]:
            with self.subTest(file=file):
                self.assertIn("end in .json", self.error_of("save_project", {"name": "n", "file": file}))
                self.assertIn("end in .json", self.error_of("load_project", file))
                self.assertIn("end in .json", self.error_of("delete_project", file))
        self.assertEqual(sorted(os.listdir(self.projects)), ["Cedar_Court_Apartments.json", "run.bat"])
        self.assertEqual(self.bridge.call("save_project", {"file": "../ok.json"})["file"], "ok.json")

    def test_reveal_opens_only_what_is_the_programs_own(self):
        outside = self.tmp / "outside.txt"
        outside.write_text("x")
        (self.data / "link to outside").symlink_to(outside)
        exported = self.bridge.call("export", sample_document(), "order_csv", answers=[str(self.tmp / "o.csv")])
        backed_up = self.bridge.call("backup", answers=[str(self.tmp / "b.zip")])
        allowed = ["", str(self.data), str(self.projects), str(self.projects / "Cedar_Court_Apartments.json"),
                   str(self.data / "keyways.json"), exported["path"], backed_up["path"]]
        for path in allowed:
            with self.subTest(path=path):
                answer = self.bridge.request("reveal", path)
                self.assertEqual((answer["result"], answer["opened"]), ({"ok": True}, [path or str(self.data)]))
        refused = ["/etc/passwd", "/bin/sh", str(outside), str(self.tmp / "missing.txt"), str(self.data / "link to outside"),
                   str(self.data / ".." / "outside.txt"), "relative/path", str(self.data / "missing.json")]
        messages = set()
        for path in refused:
            with self.subTest(path=path):
                answer = self.bridge.request("reveal", path)
                self.assertEqual(answer["opened"], [])
                self.assertEqual(list(answer["result"]), ["error"])
                messages.add(answer["result"]["error"].replace(path, "<path>"))
        self.assertEqual(len(messages), 1, messages)  # whether it exists is not said


if __name__ == "__main__":
    main()
