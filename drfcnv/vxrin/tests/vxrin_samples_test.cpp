// Across generations: the hand-written sample file of the current-generation
// library read by the draft converter's reader gives one primitive per
// figure record (and the frame polyline of its ZUMEN record).
#include <fstream>
#include <iterator>
#include <map>

#include "vxrin_fixture.h"

namespace {
TEST_F(VxrInDraft, CurrentGenerationSample) {
    std::ifstream in(std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(ReadBytes(bytes), 0);
    std::map<int16_t, int> kinds;
    std::map<int16_t, int> layers;
    for (const auto& r : Records()) {
        ++kinds[r.kind];
        if (r.kind == PKD_Line) ++layers[static_cast<int16_t>(r.As<line_rec>().layer)];
    }
    const std::map<int16_t, int> expected = {{PKD_Line, 5}, {PKD_Arch, 2}, {PKD_Circle, 3},
                                             {PKD_POLY, 2}, {PKD_FILL, 1}, {PKD_SETPRM, 1}};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(layers[0], 1);   // after SOU,0
    EXPECT_EQ(layers[20], 2);  // the group's line and the two after it
}
}  // namespace
