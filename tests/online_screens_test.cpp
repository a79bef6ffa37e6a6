// The relay's refusals in players' words: the known ones as sentences, any other named as the
// relay's own, and a short buffer cut cleanly.
#include "online/online_screens.h"

#include <gtest/gtest.h>

#include <string>

TEST(RelayFaultWords, KnownRefusalsAreSentencesAndOthersAreNamedAsTheRelays) {
    struct Case {
        const char* refusal;
        const char* words;
    };
    const Case cases[] = {
        {"no such room",
         "there is no match with that code on the relay (check the code, or the match is over)"},
        {"too many rooms", "the relay has no room free just now (try again later)"},
        {"room history full", "the relay cannot keep any more of this match"},
        // Not one of the relay's words, though it begins like one.
        {"no such room here", "the relay refused: no such room here"},
        {"", "the relay refused: "},
    };
    for (const Case& c : cases) {
        char out[200];
        RelayFaultInWords(c.refusal, out, sizeof out);
        EXPECT_EQ(std::string(out), c.words) << c.refusal;
    }
    char small[9] = "xxxxxxxx";
    RelayFaultInWords("no such room", small, sizeof small);
    EXPECT_EQ(std::string(small), "there is");
}
