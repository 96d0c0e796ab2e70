// The VXR writer's number texts and field writers: every number is truncated
// toward zero, coordinates with 5 decimals, angles with 10, sizes with 2.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "vxrout.h"

namespace {

TEST(VxrOutFormat, NumbersAreTruncatedTowardZero) {
    const struct {
        std::function<std::string()> make;
        const char* want;
    } cases[] = {
        {[] { return LONGREAL_TO_STR(12.3456789); }, "12.34567"},
        {[] { return LONGREAL_TO_STR(-0.000004); }, "0.00000"},
        {[] { return LONGREAL_TO_STR(-1.5); }, "-1.50000"},
        {[] { return LONGREAL_TO_STR(1.999999); }, "1.99999"},
        {[] { return LONGREAL_TO_STR(-1.999999); }, "-1.99999"},
        {[] { return ANGLE_TO_STR(1.5); }, "1.5000000000"},
        {[] { return ANGLE_TO_STR(-0.00000000001); }, "-0.0000000000"},
        {[] { return ATTR_TO_STR(1.3); }, "1.30"},
        {[] { return ATTR_TO_STR(2.999); }, "2.99"},
        {[] { return LONGREAL_TO_STR_KETA(0.5, 3); }, "0.500"},
        {[] { return LONGREAL_TO_INTSTR(0.25, 2); }, "25"},
        {[] { return LONGREAL_TO_INTSTR(1.5, 2); }, "150"},
        {[] { return INT_TO_STR(-7); }, "-7"},
        {[] { return BOOLEAN_TO_STR(true) + BOOLEAN_TO_STR(false); }, "10"},
        {[] { return ZAHYOU_WRITE(1, -2); }, "1.00000,-2.00000"},
        {[] { return CIRCLE_WRITE(1, 2, 0.5); }, "1.00000,2.00000,0.50000"},
    };
    int i = 0;
    for (const auto& c : cases) EXPECT_EQ(c.make(), c.want) << "case " << i++;
}

TEST(VxrOutFormat, BoundaryElementTexts) {
    const struct {
        int16_t kind;
        double v[6];
        const char* label;
        const char* text;
    } cases[] = {
        {2, {0, 0, 10, 0}, "FILL_LINE", "0.00000,0.00000,10.00000,0.00000"},
        {2, {3, 3, 3.000001, 3}, "", ""},  // zero length
        {3, {0, 0, 5, 5, 10, 0}, "FILL_ARC", "0.00000,0.00000,5.00000,5.00000,10.00000,0.00000"},
        {3,
         {0, 0, 0, 0, 10, 0},
         "FILL_LINE",
         "0.00000,0.00000,10.00000,0.00000"},  // middle repeats the start
        {3, {0, 0, 10, 0, 10, 0}, "FILL_LINE", "0.00000,0.00000,10.00000,0.00000"},
        {4, {5, 5, 8}, "FILL_CIR", "5.00000,5.00000,8.00000"},
        {9, {1, 2, 3}, "", ""},  // an unknown kind is skipped
    };
    for (const auto& c : cases) {
        fill_dat b{};
        b.bound_kind = c.kind;
        std::memcpy(reinterpret_cast<char*>(&b) + 2, c.v, sizeof c.v);  // fill_dat is packed
        std::string label;
        EXPECT_EQ(FILL_WRITE(b, label), c.text) << c.kind;
        EXPECT_EQ(label, c.label) << c.kind;
    }
}

TEST(VxrOutFormat, LongLinesAreCutAtACharacterStart) {
    VXROUT_LIMITS_SET(0, 0);  // counts afresh: a conversion stopped at the bound writes nothing more
    std::string out;
    VXROUT_CAPTURE(&out);
    VXR_WRITE_LINE(std::string(78, 'a') + "測", 80);  // the character would end at byte 80
    VXR_WRITE_LINE(std::string(79, 'a') + "測", 80);  // it would end at 81: left out
    VXROUT_CAPTURE(nullptr);
    EXPECT_EQ(out, std::string(78, 'a') + "測\r\n" + std::string(79, 'a') + "\r\n");
}

}  // namespace
