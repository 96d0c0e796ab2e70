// IK6COM, the imaging kit's common module. The system loads it beside IK6FILE
// and looks up its entries, but calls none of them, so this stand-in holds no
// entry: every lookup finds nothing, as the loader allows.
namespace {
[[maybe_unused]] constexpr int kNoEntries = 0;
}  // namespace
