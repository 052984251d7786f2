"""Adding keys to a recorded system through tolvik-bridge: `survey_expand` on the small surveyed
system (change keys under a master, a refusal for want of room, a new master, an incomplete
record), its answer's shape, and every malformed request answered with an error object."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from fixtures import DataFolderTest, main  # noqa: E402
# GM 35562 on top; masters A and B; three change keys under A, two under B; chamber 4 cut 0-3-6-9
# around the top key's 6. Entry B is the door both of B's keys turn.
from test_survey import project as surveyed_project  # noqa: E402

MEMBERS = ["under", "master", "chambers", "keys", "locks", "room", "refused"]


def keys(pairs, under):
    return [{"tag": t, "bitting": b, "under": under} for t, b in pairs]


class SurveyExpandTest(DataFolderTest):
    def expand(self, request, project=None):
        return self.bridge.call("survey_expand", project or surveyed_project(), request)

    def test_change_keys_under_a_master(self):
        result = self.expand({"under": "A", "count": 4})
        self.assertEqual(list(result), MEMBERS)
        new = [("A4", "55567"), ("A5", "55569"), ("A6", "55582"), ("A7", "55514")]
        self.assertEqual(result, {
            "under": "A", "master": None, "chambers": [4, 5], "keys": keys(new, "A"),
            "locks": [{"label": t, "keys": [t, "A", "GM"]} for t, _ in new], "room": 13, "refused": None})
        self.assertEqual(list(result["keys"][0]), ["tag", "bitting", "under"])
        self.assertEqual(list(result["locks"][0]), ["label", "keys"])

    def test_too_little_room_is_refused(self):
        result = self.expand({"under": "B", "count": 2})
        self.assertEqual(list(result), MEMBERS)
        self.assertEqual(result["room"], 1)
        self.assertEqual(result["keys"], [])
        self.assertEqual(result["locks"], [])
        self.assertEqual(result["refused"], "only 1 of the 2 keys asked for fit under B")

    def test_a_new_master_and_its_keys(self):
        result = self.expand({"under": "GM", "count": 4, "master": True, "tag": "C"})
        new = [("C1", "95564"), ("C2", "95566"), ("C3", "95568"), ("C4", "95582")]
        self.assertEqual(result, {
            "under": "GM", "master": {"tag": "C", "bitting": "95562", "under": "GM"}, "chambers": [4, 5],
            "keys": keys(new, "C"), "locks": [{"label": t, "keys": [t, "C", "GM"]} for t, _ in new],
            "room": 19, "refused": None})

    def test_an_incomplete_record_is_refused_without_room(self):
        project = surveyed_project()
        project["survey"]["keys"].append({"tag": "D", "bitting": "95562", "under": "GM", "master": True})
        result = self.expand({"under": "GM", "count": 4, "master": True, "tag": "C"}, project)
        self.assertEqual(result["refused"], "the list is incomplete: master has no keys under it (D)")
        self.assertIsNone(result["room"])
        self.assertEqual(result["keys"], [])

    def test_malformed_requests_answer_with_an_error_object(self):
        no_survey = {"name": "plain"}
        bad_record = surveyed_project()
        bad_record["survey"]["keys"][3]["bitting"] = "5550"
        huge = surveyed_project()
        huge["survey"]["locks"] = [{"label": str(i), "keys": []} for i in range(200001)]
        cases = [
            ([None, {"under": "A", "count": 1}], "TypeError"),
            ([no_survey, {"under": "A", "count": 1}], "KeyError"),
            ([bad_record, {"under": "A", "count": 1}], "ValueError"),
            ([huge, {"under": "A", "count": 1}], "LimitError"),
            ([surveyed_project(), "A"], "TypeError"),
            ([surveyed_project(), {"count": 1}], "KeyError"),
            ([surveyed_project(), {"under": "Z", "count": 1}], "ValueError"),
            ([surveyed_project(), {"under": 1, "count": 1}], "TypeError"),
            ([surveyed_project(), {"under": "A"}], "KeyError"),
            ([surveyed_project(), {"under": "A", "count": "4"}], "TypeError"),
            ([surveyed_project(), {"under": "A", "count": 2.5}], "TypeError"),
            ([surveyed_project(), {"under": "A", "count": 0}], "ValueError"),
            ([surveyed_project(), {"under": "A", "count": 10001}], "ValueError"),
            ([surveyed_project(), {"under": "A", "count": 18446744073709551615}], "ValueError"),
            ([surveyed_project(), {"under": "A", "count": -5}], "ValueError"),
            ([surveyed_project(), {"under": "A", "count": 1, "master": "yes"}], "TypeError"),
            ([surveyed_project(), {"under": "A", "count": 1, "tag": "C"}], "ValueError"),
            ([surveyed_project(), {"under": "GM", "count": 1, "master": True}], "ValueError"),
            ([surveyed_project(), {"under": "GM", "count": 1, "master": True, "tag": "A1"}], "ValueError"),
            ([surveyed_project(), {"under": "GM", "count": 1, "master": True, "tag": 7}], "TypeError"),
            ([surveyed_project(), {"under": "A", "count": 1, "also": "Store A"}], "TypeError"),
            ([surveyed_project(), {"under": "A", "count": 1, "also": ["Nowhere"]}], "ValueError"),
            ([surveyed_project(), {"under": "A", "count": 1, "also": [3]}], "TypeError"),
            ([surveyed_project()], "TypeError"),
        ]
        for args, kind in cases:
            with self.subTest(args=str(args)[:120]):
                result = self.bridge.call("survey_expand", *args)
                self.assertEqual(list(result), ["error"], result)
                self.assertTrue(result["error"].startswith(kind + ": "), result)
        self.assertEqual(self.expand({"under": "A", "count": 1})["keys"], keys([("A4", "55567")], "A"))


if __name__ == "__main__":
    main()
