"""`keyway_defaults` through tolvik-bridge: the default keyway's id and the custom keyway's record,
exactly as the page reads them, and the same ones the back end designs and draws with."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from bridge import run_once  # noqa: E402
from fixtures import DataFolderTest, main, sample_document  # noqa: E402

ANSWER = ('{"result":{"default":"SC1","custom":{"name":"Custom","label":"Custom keyway","root0":0.335,'
          '"inc":0.015,"first":0.231,"space":0.156,"note":"Custom keyway.","pins":5,"dmin":0,"dmax":9,'
          '"macs":7}},"dialogs":[],"opened":[]}')


class KeywayDefaultsTest(DataFolderTest):
    def test_the_answer_byte_for_byte(self):
        code, lines, err = run_once(self.data, ['{"op": "keyway_defaults", "args": []}'])
        self.assertEqual(code, 0, err)
        self.assertEqual(lines, [ANSWER])

    def test_the_back_end_designs_and_draws_with_them(self):
        defaults = self.bridge.call("keyway_defaults")
        table = self.bridge.call("keyways")["keyways"]
        system = sample_document()["system"]
        del system["keyway"]
        self.assertEqual(self.bridge.call("build", system)["spec"], table[defaults["default"]],
                         "a system that names no keyway is designed on the default one")
        drawn = self.bridge.call("blade", "NOT-IN-TABLE", [1, 2, 3, 4, 5])
        self.assertEqual(drawn["spec"], defaults["custom"], "an id outside the table is drawn as the custom keyway")

    def test_arguments_are_refused(self):
        for args in [[{}], [None, 1]]:
            with self.subTest(args=args):
                error = self.error_of("keyway_defaults", *args)
                self.assertEqual(error, "TypeError: keyway_defaults takes 0 arguments, %d given" % len(args))


if __name__ == "__main__":
    main()
