// The automatic triangle calculator: splits the parcels of chosen boundary
// (or three-point) parts into triangles and stores them as parcel parts.
#pragma once
#include <cstdint>
#include <string>

namespace owl {
class TWindow;
}

class Jisan2 {
public:
    Jisan2(owl::TWindow* window, bool threePoint);
    ~Jisan2();
    // True when the triangles were made for the `count` parts.
    bool Calc(int count, const uint32_t* parts);
    // Shows why the last Calc failed.
    void ErrMsg();

private:
    owl::TWindow* window_;
    bool threePoint_;
    std::string why_;
};
