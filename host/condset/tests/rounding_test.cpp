// Tests of the area rounding of the conditions: two decimals for 宅地 and
// 鉱泉地 and for land under 10 m², whole m² for other land, always cut
// toward zero, and the register texts of the rounded areas.
#include <gtest/gtest.h>

#include "condset.h"

namespace {

TEST(AreaRounding, CutPerCategoryAndSize) {
    struct Case {
        int code;
        double area;
        double rounded;
        const char* text;
    } const cases[] = {
        {1, 150.128, 150.12, "150.12"},  // 宅地: two decimals, cut
        {2, 12.999, 12.99, "12.99"},     // 鉱泉地
        {1, 0.29, 0.29, "0.29"},         // no binary loss
        {11, 299.876, 299, "299"},       // 田 of 10 m² or more: whole m²
        {11, 9.876, 9.87, "9.87"},       // under 10 m²: two decimals
        {0, 12.345, 12, "12"},           // no category: other land
        {11, -153.515, -153, "-153"},    // negative: toward zero
        {1, -195.126, -195.12, "-195.12"},
        {1, -0.001, 0, "0.00"},  // no "-0"
    };
    const JCHISEKI rounding;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.area));
        EXPECT_DOUBLE_EQ(rounding.Round(c.code, c.area), c.rounded);
        char text[32];
        rounding.RoundString(text, c.code, c.area);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
