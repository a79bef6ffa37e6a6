// Reading clients' messages strictly, with their bodies passed through byte for byte.
#include <gtest/gtest.h>

#include "messages.h"

// Feeds raw message texts to ReadClientMessage and checks its two results: the returned fault
// text, where an empty string means success, and the fields it fills in the ClientMessage passed
// to it. Refused texts are matched against exact fault strings, accepted ones against field
// values. Bodies then go on through MessageText, which must wrap them unchanged in the text
// forwarded to a room. The last test sizes its nesting from kMaxJsonDepth, so it follows the
// reader's limit when that changes.
TEST(RelayMessages, FaultsAreNamed) {
    struct Case {
        std::string text;
        std::string fault;
    };
    // Broken syntax inside a body makes the whole message "not JSON", so a body is checked even
    // though it is passed on as text. For id and after a plain non-negative integer is needed: 1e3
    // is refused though it equals 1000, and 99999999999999999999 is above the unsigned 64-bit
    // maximum of 18446744073709551615.
    const Case cases[] = {
        {"", "not JSON"},
        {"{", "not JSON"},
        {"{\"type\":\"create\"", "not JSON"},
        {"{\"type\":\"create\"}x", "not JSON"},
        {"{\"type\":\"create\",}", "not JSON"},
        {"{'type':'create'}", "not JSON"},
        {"{\"type\":\"cre\x01te\"}", "not JSON"},
        {"{\"type\":\"send\",\"id\":1,\"body\":{\"a\":01}}", "not JSON"},
        {"{\"type\":\"send\",\"id\":1,\"body\":{\"a\":tru}}", "not JSON"},
        {"{\"type\":\"send\",\"id\":1,\"body\":{\"a\":\"\\x\"}}", "not JSON"},
        {"[1,2]", "not an object"},
        {"\"create\"", "not an object"},
        {"{}", "field type missing"},
        {"{\"type\":3}", "field type of the wrong kind"},
        {"{\"type\":\"shout\"}", "unknown type"},
        {"{\"type\":\"create\",\"type\":\"join\"}", "field type given twice"},
        {"{\"type\":\"create\",\"room\":5}", "field room of the wrong kind"},
        {"{\"type\":\"resume\",\"room\":\"7K3QD-W9X2M\"}", "field token missing"},
        {"{\"type\":\"resume\",\"room\":\"7K3QD-W9X2M\",\"token\":[]}", "field token of the wrong kind"},
        {"{\"type\":\"resume\",\"room\":\"A\",\"token\":\"t\",\"after\":-1}", "field after of the wrong kind"},
        {"{\"type\":\"resume\",\"room\":\"A\",\"token\":\"t\",\"after\":1.5}", "field after of the wrong kind"},
        {"{\"type\":\"send\",\"body\":{}}", "field id missing"},
        {"{\"type\":\"send\",\"id\":\"1\",\"body\":{}}", "field id of the wrong kind"},
        {"{\"type\":\"send\",\"id\":1e3,\"body\":{}}", "field id of the wrong kind"},
        {"{\"type\":\"send\",\"id\":99999999999999999999,\"body\":{}}", "field id of the wrong kind"},
        {"{\"type\":\"send\",\"id\":1}", "field body missing"},
        {"{\"type\":\"send\",\"id\":1,\"body\":[1]}", "field body of the wrong kind"},
        {"{\"type\":\"send\",\"id\":1,\"body\":\"{}\"}", "field body of the wrong kind"},
    };
    for (const Case& c : cases) {
        ClientMessage message;
        EXPECT_EQ(ReadClientMessage(c.text, message), c.fault) << c.text;
    }
}

TEST(RelayMessages, FieldsAreRead) {
    ClientMessage m;
    ASSERT_EQ(ReadClientMessage(" {\"type\" : \"create\" } ", m), "");
    EXPECT_EQ(m.type, ClientMessageType::Create);
    EXPECT_FALSE(m.hasRoom);

    ASSERT_EQ(ReadClientMessage("{\"room\":\"7k3qd\\u002dw9x2m\",\"type\":\"join\",\"extra\":[1,{}]}", m), "");
    EXPECT_EQ(m.type, ClientMessageType::Join);
    EXPECT_TRUE(m.hasRoom);
    EXPECT_EQ(m.room, "7k3qd-w9x2m");

    ASSERT_EQ(ReadClientMessage("{\"type\":\"resume\",\"room\":\"R\",\"token\":\"abc\",\"after\":18446744073709551}", m),
              "");
    EXPECT_EQ(m.type, ClientMessageType::Resume);
    EXPECT_EQ(m.token, "abc");
    // At this size a double can hold only multiples of 4, so an odd value coming back exact shows
    // that the number was not read through floating point.
    EXPECT_EQ(m.after, 18446744073709551u);

    // The same m still holds the large after of the previous read, so 0 here also shows that a
    // read resets the fields its text leaves out.
    ASSERT_EQ(ReadClientMessage("{\"type\":\"resume\",\"room\":\"R\",\"token\":\"abc\"}", m), "");
    EXPECT_EQ(m.after, 0u);
}

TEST(RelayMessages, BodyPassesThroughByteForByte) {
    const std::string bodies[] = {
        "{}",
        "{ \"spin\" : 14 ,\n\t\"aim\":[119, 1742.5e-1],\"ticks\":[[1,2],[3,4]] }",
        "{\"name\":\"\\u00e9\\ud83d\\ude00 \\\"q\\\" \xc3\xa9\",\"n\":null,\"t\":true,\"f\":false,\"z\":-0.0E+1}",
    };
    for (const std::string& body : bodies) {
        ClientMessage m;
        ASSERT_EQ(ReadClientMessage("{\"type\":\"send\",\"id\":7,\"body\":" + body + "}", m), "") << body;
        EXPECT_EQ(m.type, ClientMessageType::Send);
        EXPECT_EQ(m.id, 7u);
        EXPECT_EQ(m.body, body);
        EXPECT_EQ(MessageText(3, 1, m.body), "{\"type\":\"message\",\"seq\":3,\"seat\":1,\"body\":" + body + "}");
    }
}

TEST(RelayMessages, DeepNestingIsRefusedNotRecursedInto) {
    auto nested = [](int depth) {
        return "{\"type\":\"send\",\"id\":1,\"body\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    ClientMessage m;
    // The body itself is an array here, so a depth the reader accepts gives the kind's fault.
    EXPECT_EQ(ReadClientMessage(nested(kMaxJsonDepth - 2), m), "field body of the wrong kind");
    // The outer object is a level of its own: kMaxJsonDepth arrays inside it make kMaxJsonDepth +
    // 1 levels, one too many.
    EXPECT_EQ(ReadClientMessage(nested(kMaxJsonDepth), m), "not JSON");
    EXPECT_EQ(ReadClientMessage(nested(100000), m), "not JSON");
}
