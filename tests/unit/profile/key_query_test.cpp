/*
 * Covers the key list's query helpers: the sort text made from typed dates, lower-casing of UTF-8
 * text, reading per-key labels out of project JSON, parsing a sort order by name, and
 * matching_keys. matching_keys filters and sorts the keys of a design built from the sample
 * system. The last test fills KeyLabels by hand and checks the node indices it returns.
 */
#include <gtest/gtest.h>

#include "core/error.h"
#include "profile/key_query.h"
#include "../keysys/sample.h"

namespace pf = tolvik::profile;
using tolvik::core::Json;

TEST(KeyQuery, DatesSortByTheDayTheyName) {
    struct Case {
        const char* typed;
        const char* sorts_as;
    };
    // A recognised date becomes a leading 0 and then year-month-day, so it sorts before any text;
    // the day comes before the month, and a two-digit year is not taken. Other text gets a leading
    // 1 and is lowered, and each run of digits is padded to twelve digits, so 5 sorts before 25.
    const Case cases[] = {
        {"2025-03-05", "02025-03-05"},
        {" 2025-3-5 ", "02025-03-05"},
        {"2025-03-05 morning", "02025-03-05"},
        {"2025-03-055", "1000000002025-000000000003-000000000055"},  // the day runs on: text
        {"5.3.2025", "02025-03-05"},
        {"05/03/2025", "02025-03-05"},
        {"5-3-2025", "02025-03-05"},
        {"5.3.25", "1000000000005.000000000003.000000000025"},
        {"05 Mar 2025", "02025-03-05"},
        {"5. march 2025", "02025-03-05"},
        {"5 MAR. 2025", "02025-03-05"},
        {"5 Mai 2025", "1000000000005 mai 000000002025"},  // not a month's English name
        {"next week", "1next week"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::date_sort_text(c.typed), c.sorts_as) << c.typed;
}

TEST(KeyQuery, LowerCaseReachesEuropeanCapitals) {
    // Capitals are lowered across Latin-1, Latin Extended-A, Greek and Cyrillic, including
    // accented forms such as Ά and Ё.
    const std::pair<const char*, const char*> cases[] = {
        {"ABC xyz 09", "abc xyz 09"},
        {"ÄRNE ÖSTLUND ÜBEL ÉLISE ØRSTED", "ärne östlund übel élise ørsted"},
        {"ŁÓDŹ ŚWIĘTY ČESKÝ Ÿ", "łódź święty český ÿ"},
        {"ΑΘΗΝΑ ΆΝΝΑ", "αθηνα άννα"},
        {"МОСКВА ЁЖ", "москва ёж"},
        {"× ß ẞ", "× ß ẞ"},  // no capital, or a capital beyond what is known: unchanged
        {"\xC3", "\xC3"},       // a broken sequence is copied
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(pf::lower_text(text), lower) << text;
}

TEST(KeyQuery, LabelsAreReadLikeThePageReadsThem) {
    const Json labels = Json::parse(R"({"CK 1": {"door": "Apt 1", "issued_to": 42, "date": null},
        "CK 2": "not a label", "CK 3": {"notes": "only notes"}, "CK 4": {"issued_to": ["a"]}})");
    // CK 2 is not an object and CK 3 has only notes, so both are dropped. A non-string issued_to
    // is kept as its JSON text, and a null date reads as empty.
    const pf::KeyLabels read = pf::read_labels(labels);
    ASSERT_EQ(read.size(), 2u) << "labels with nothing to filter or sort by are not held";
    EXPECT_EQ(read.at("CK 1").door, "Apt 1");
    EXPECT_EQ(read.at("CK 1").holder, "42");
    EXPECT_EQ(read.at("CK 1").date, "");
    EXPECT_EQ(read.at("CK 4").holder, R"(["a"])");
    EXPECT_TRUE(pf::read_labels(Json::array()).empty());
}

TEST(KeyQuery, OrdersByNameAndRefusesOthers) {
    EXPECT_EQ(pf::read_key_order("holder"), pf::KeyOrder::Holder);
    try {
        // Names must match exactly, so the capitalised Stamp is refused even though stamp is a
        // valid order.
        pf::read_key_order("Stamp");
        FAIL() << "an order by an unknown name was taken";
    } catch (const tolvik::core::Error& e) {
        EXPECT_STREQ(e.what(),
                     "the keys cannot be sorted by \"Stamp\"; they sort by key, stamp, bitting, door, holder or date");
    }
}

TEST(KeyQuery, FilterOrdersAndMacsOverTheSample) {
    const pf::Design d = pf::design(tolvik::keysys::read_system(tolvik::keysys::DEFAULT_KEYWAYS(), tolvik::testing::sample_system()));
    pf::KeyLabels labels;
    labels["CK 2"] = {"Apt 10", "", ""};
    labels["CK 1"] = {"apt 9", "", ""};
    labels["M2-1"] = {"Apt 9", "", ""};
    pf::KeyQuery q;
    q.filter = " APT 9 ";
    EXPECT_EQ(pf::matching_keys(d, labels, q), (std::vector<int>{1, 9})) << "case and blanks around ignored";
    q.filter = "";
    q.order = pf::KeyOrder::Door;
    // Here M2-1 is node 1, CK 1 is node 9 and CK 2 is node 10. The door sort puts both Apt 9 keys
    // first, then Apt 10, then unlabelled key 0.
    std::vector<int> order = pf::matching_keys(d, labels, q);
    ASSERT_EQ(order.size(), d.gen.nodes.size());
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 4)), (std::vector<int>{1, 9, 10, 0}))
        << "equal doors keep the system's order; 9 before 10; keys without a door after, in the system's order";
    q.descending = true;
    order = pf::matching_keys(d, labels, q);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 4)), (std::vector<int>{10, 1, 9, 0}))
        << "descending keeps equal doors in the system's order and blanks last";
    q = {};
    // With macs_only set and no filter, the sample yields no keys.
    q.macs_only = true;
    EXPECT_TRUE(pf::matching_keys(d, labels, q).empty());
}
