// `karvo bridge` end to end: an add-on operation with a scripted answer prints
// its result and what the add-on received, OLVIK runs with its four numbers
// when the proxy answers 1 and is not started when it answers 0, and unknown
// operations or missing numbers are refused.
#include <gtest/gtest.h>

#include <string>

#include "karvo_run.h"

namespace {

class KarvoBridge : public KarvoRun {
protected:
    bool Shows(const std::string& text) const { return out_.find(text) != std::string::npos; }
};

TEST_F(KarvoBridge, AnAddOnAnswersAsScriptedAndOlvikFollowsTheProxy) {
    ASSERT_EQ(Run({"bridge", "ExtCsvInput", "--answer", "CSVINPUT=2"}), 0) << out_;
    for (const char* text : {"ExtCsvInput: 2", "load pointtable", "CSVINPUT pointtable", "free pointtable",
                             "host window after: shown maximised"})
        EXPECT_TRUE(Shows(text)) << text << "\n" << out_;
    ASSERT_EQ(Run({"bridge", "RunOlvik", "256", "3", "1", "1", "--answer", "REGSPROX=1"}), 0) << out_;
    EXPECT_TRUE(Shows("REGSPROX filinghandoff 0 1 3 256")) << out_;
    EXPECT_TRUE(Shows("OLVIK.EXE 256 3 1 1")) << out_;
    ASSERT_EQ(Run({"bridge", "RunOlvik", "256", "3", "1", "1"}), 0) << out_;
    EXPECT_FALSE(Shows("OLVIK.EXE")) << out_;
}

TEST_F(KarvoBridge, UnknownOperationsAndMissingNumbersAreRefused) {
    EXPECT_EQ(Run({"bridge", "ExtNothing"}), 2);
    EXPECT_EQ(Run({"bridge", "RunOlvik", "256"}), 2);
    EXPECT_EQ(Run({"bridge"}), 2);
}

}  // namespace
