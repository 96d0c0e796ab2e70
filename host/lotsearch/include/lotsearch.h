// The register search (RegSerch): a search dialog over the registered
// documents that answers the cell of the document found.
#pragma once

struct CELL;
namespace owl {
class TWindow;
}

class RegSerch {
public:
    RegSerch(owl::TWindow* parent, int kind);
    ~RegSerch();
    RegSerch(const RegSerch&) = delete;
    RegSerch& operator=(const RegSerch&) = delete;
    // Runs the search; non-zero with `cell` set to the found document's cell,
    // 0 when nothing was chosen.
    int Serch_Go(CELL* cell);

private:
    owl::TWindow* parent_;
    int kind_;
};
