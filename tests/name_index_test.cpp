/*
 * Checks that an index from names to positions gives back the position each name was first
 * inserted with. The test keeps the names in a vector and hands name_of to every insert and find,
 * to turn a position back into its name. So a name joins the vector before its position goes into
 * the index.
 */
#include "text/name_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameIndex, FindsEveryNameThroughGrowth) {
    std::vector<std::string> names;
    NameIndex index;
    // Captures the vector by reference, so it sees names added later and reads them where they are
    // after the vector has reallocated.
    const auto name_of = [&names](std::size_t i) { return std::string_view(names[i]); };
    EXPECT_EQ(index.find("a", name_of), std::nullopt);
    for (int i = 0; i < 10000; ++i) {
        names.push_back(std::string("n").append(std::to_string(i)));
        index.insert(names.back(), names.size() - 1, name_of);
    }
    // Names across the lengths a hash reads in words of, that differ in one byte only.
    for (std::size_t length = 1; length <= 24; ++length) {
        for (const char last : {'x', 'y'}) {
            names.push_back(std::string(length - 1, 'w') + last);
            index.insert(names.back(), names.size() - 1, name_of);
        }
    }
    names.push_back("");
    index.insert("", names.size() - 1, name_of);
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(index.find(names[i], name_of), i) << "name '" << names[i] << "'";
    }
    EXPECT_EQ(index.find("N1", name_of), std::nullopt);
    EXPECT_EQ(index.find("n10000", name_of), std::nullopt);
    EXPECT_EQ(index.find(std::string(25, 'w'), name_of), std::nullopt);
}

TEST(NameIndex, NameListedAgainKeepsItsFirstEntry) {
    std::vector<std::string> names;
    NameIndex index;
    const auto name_of = [&names](std::size_t i) { return std::string_view(names[i]); };
    for (const char* name : {"a", "b", "a", "a", "b"}) {
        names.emplace_back(name);
        index.insert(names.back(), names.size() - 1, name_of);
    }
    // "a" went in at 0, 2 and 3, and the first of these is kept.
    EXPECT_EQ(index.find("a", name_of), 0U);
    EXPECT_EQ(index.find("b", name_of), 1U);
}

}  // namespace
