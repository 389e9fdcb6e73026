/*
 * Tests the small JSON tree used by the RAS code. Objects keep a singly linked list of members in
 * insertion order, strings and keys are copied, and json_object_set takes ownership of the value
 * it is given. json_free releases a whole tree, and json_serialize writes compact text into a
 * caller buffer while returning the full length. The tests build trees, read them back through
 * json_object_get or the public member layout, and compare the serialized text.
 */
#include "kavsmi/kavsmi_json.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string text_of(const json_value_t *value)
{
    // json_serialize returns the length of the whole text even when the buffer is too small, so a
    // length below 512 shows nothing was cut before the text is compared.
    char buffer[512];
    size_t length = json_serialize(value, buffer, sizeof buffer);
    EXPECT_LT(length, sizeof buffer);
    return buffer;
}

TEST(KavsmiJson, MembersKeepInsertionOrderAndLayout)
{
    // A new object starts with a null member list. Each successful set returns 0 and appends at
    // the end, as the walk below checks.
    json_value_t *object = json_create_object();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->kind, JSON_KIND_OBJECT);
    EXPECT_EQ(object->u.members, nullptr);
    const char *keys[] = {"zeta", "alpha", "mid", "beta"};
    for (const char *key : keys)
        EXPECT_EQ(json_object_set(object, key, json_create_string(key)), 0);

    // Walk the public layout directly, as the id mapping does.
    const json_member_t *member = object->u.members;
    for (const char *key : keys) {
        ASSERT_NE(member, nullptr);
        EXPECT_STREQ(member->key, key);
        ASSERT_NE(member->value, nullptr);
        EXPECT_EQ(member->value->kind, JSON_KIND_STRING);
        EXPECT_STREQ(member->value->u.string, key);
        member = member->next;
    }
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(text_of(object), R"({"zeta":"zeta","alpha":"alpha","mid":"mid","beta":"beta"})");
    json_free(object);
}

TEST(KavsmiJson, StringsAndKeysAreCopies)
{
    char text[] = "first";
    char key[] = "name";
    json_value_t *object = json_create_object();
    ASSERT_NE(object, nullptr);
    // The object keeps its own copies: changing text and key after the set leaves the stored
    // value, and the lookup by "name", unaffected.
    json_object_set(object, key, json_create_string(text));
    text[0] = 'X';
    key[0] = 'X';
    json_value_t *value = json_object_get(object, "name");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->u.string, "first");
    json_free(object);
}

TEST(KavsmiJson, NullValueIsKeptAsMemberWithoutValue)
{
    json_value_t *object = json_create_object();
    ASSERT_NE(object, nullptr);
    // A null value still adds the member, which then serializes as null. json_object_get cannot
    // tell it from an absent key, since both give null.
    EXPECT_EQ(json_object_set(object, "missing", nullptr), 0);
    json_object_set(object, "present", json_create_string("yes"));
    EXPECT_EQ(json_object_get(object, "missing"), nullptr);
    ASSERT_NE(json_object_get(object, "present"), nullptr);
    EXPECT_EQ(text_of(object), R"({"missing":null,"present":"yes"})");
    json_free(object);
}

TEST(KavsmiJson, GetFindsFirstOfEqualKeysAndRejectsNonObjects)
{
    json_value_t *object = json_create_object();
    ASSERT_NE(object, nullptr);
    // Setting a key twice appends a second member instead of replacing the first. Lookups stop at
    // the first match, so "one" wins.
    json_object_set(object, "k", json_create_string("one"));
    json_object_set(object, "k", json_create_string("two"));
    EXPECT_STREQ(json_object_get(object, "k")->u.string, "one");
    EXPECT_EQ(json_object_get(object, "K"), nullptr); // case-sensitive
    EXPECT_EQ(json_object_get(object, nullptr), nullptr);
    EXPECT_EQ(json_object_get(nullptr, "k"), nullptr);

    json_value_t *string = json_create_string("plain");
    EXPECT_EQ(json_object_get(string, "k"), nullptr);
    json_free(string);
    json_free(object);
}

// The sanitizer build's leak check is what proves these: every rejected value must be freed.
TEST(KavsmiJson, SetTakesOwnershipEvenWhenItFails)
{
    // Each failing set returns -1 and must still free the string it was handed. The failed set on
    // the object leaves its member list empty.
    EXPECT_EQ(json_object_set(nullptr, "k", json_create_string("lost?")), -1);
    json_value_t *string = json_create_string("not an object");
    EXPECT_EQ(json_object_set(string, "k", json_create_string("lost?")), -1);
    json_free(string);
    json_value_t *object = json_create_object();
    EXPECT_EQ(json_object_set(object, nullptr, json_create_string("lost?")), -1);
    EXPECT_EQ(object->u.members, nullptr);
    json_free(object);
    json_free(nullptr);
}

TEST(KavsmiJson, NestedObjectsAreFreedWithTheirParent)
{
    json_value_t *root = json_create_object();
    ASSERT_NE(root, nullptr);
    json_value_t *level = root;
    for (int depth = 0; depth < 5; ++depth) {
        json_value_t *child = json_create_object();
        // Each level gets depth, child and a null empty member, in that order. The fifth object is
        // linked last and holds only depth.
        json_object_set(child, "depth", json_create_string(std::to_string(depth).c_str()));
        json_object_set(level, "child", child);
        json_object_set(level, "empty", nullptr);
        level = child;
    }
    // Two lookups from root reach the depth-1 object, so the expected text starts at depth 1 and
    // nests down to depth 4, with an empty member closing each level.
    EXPECT_EQ(text_of(json_object_get(json_object_get(root, "child"), "child")),
              R"({"depth":"1","child":{"depth":"2","child":{"depth":"3","child":{"depth":"4"},)"
              R"("empty":null},"empty":null},"empty":null})");
    json_free(root);
}

TEST(KavsmiJson, SerializeEscapesAndReportsCuts)
{
    json_value_t *object = json_create_object();
    json_object_set(object, "q\"k", json_create_string("a\\b\n\t\x01"));
    const std::string expected = R"({"q\"k":"a\\b\n\t\u0001"})";
    EXPECT_EQ(text_of(object), expected);

    char small[8];
    // The escaped text is 25 characters. An 8-byte buffer receives its first 7 characters and a
    // terminator, while the return value is still 25.
    size_t length = json_serialize(object, small, sizeof small);
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::string(small), expected.substr(0, sizeof small - 1));
    // With no buffer and size 0 the call only measures, and a one-byte buffer receives just the
    // terminating zero.
    EXPECT_EQ(json_serialize(object, nullptr, 0), expected.size());

    char one[1] = {'x'};
    json_serialize(object, one, sizeof one);
    EXPECT_EQ(one[0], '\0');

    // A null value serializes as null, an empty object as {}, and a string made from a null
    // pointer as an empty string.
    EXPECT_EQ(text_of(nullptr), "null");
    json_value_t *empty = json_create_object();
    EXPECT_EQ(text_of(empty), "{}");
    json_value_t *from_null = json_create_string(nullptr);
    EXPECT_EQ(text_of(from_null), R"("")");
    json_free(from_null);
    json_free(empty);
    json_free(object);
}

} // namespace
