// sketchview: the sketch window TKannizu. It shows the parts its display
// conditions (TKnzDispDiz) name and those added to its overall drawing: each
// part's outline through its points (the point numbers in the part's
// attribute items (30, 1, 1), (30, 1, 2) ...) and the points, labelled with
// their numbers (coordinate mode 0) or names (mode 1). A tool bar (TToolBarX)
// runs along its top; five information windows open on demand. Derived
// windows add tool items (AddCmdItem) and take commands and item states
// through V_ExecCmd and V_CmdEnable.
#pragma once
#include <vector>

#include "knzdispdiz.h"
#include "owl/window.h"
#include "toolbarx.h"

class TBCooNs;

struct TKnzCmdItem {
    int id;
    int bitmap;  // index among the tool bar's bitmaps, -1 none
    const char* text;
};

// Attribute block and record of a part's outline point numbers.
constexpr int KNZ_OUTLINE_BLOCK = 30;
constexpr int KNZ_OUTLINE_RECORD = 1;

class TKannizu : public owl::TWindow {
public:
    static constexpr int InfoWindowCount = 5;

    TKannizu(owl::TWindow* parent, int id, const char* title, int x, int y, int w, int h,
             owl::TModule* module);
    ~TKannizu() override;
    const char* GetClassName() override { return "TKannizu"; }

    TBCooNs* GetBCooNs() const { return bd_; }
    TToolBarX* GetToolBar() const { return toolBar_; }
    TKnzDispDiz& GetDispDiz() { return dispDiz_; }

    // The state flag: the sketch command running (0 none).
    int GetState() const { return state_; }
    // Coordinate mode: 0 point numbers, 1 point names.
    void SetZhyMode(int mode);
    int GetZhyMode() const { return zhyMode_; }
    void SetDataType(int type) { dataType_ = type; }
    int GetDataType() const { return dataType_; }
    // Redraws the view from the display conditions and refreshes the tool items.
    void UpdateView();
    int ViewUpdates() const { return viewUpdates_; }
    // Adds a part to the overall drawing (shown beside the display conditions).
    void AddZentaizu(DWORD part);
    const std::vector<DWORD>& Zentaizu() const { return zentaizu_; }
    void AddCmdItem(const TKnzCmdItem& item);
    // Ends the running sketch command.
    void ExitCmd();
    // Information window i (0 to 4); made hidden when `create` and it does
    // not exist yet; null outside or when it does not exist.
    owl::TWindow* GetInfoWnd(int i, bool create);

    // The sketch's own commands (below 1000): 1 ends the running command,
    // 100 to 104 show information window (id - 100), any other starts it as
    // the running command.
    virtual void V_ExecCmd(int id);
    // Every item is enabled unless a derived window says otherwise.
    virtual void V_CmdEnable(TToolBarXEnabler& ce);
    virtual void V_DrawExtra(owl::TDC&) {}
    virtual void V_PickExtra(const owl::TPoint&) {}

    // The parts drawn: the display conditions' parts, then the overall drawing's.
    std::vector<DWORD> ShownParts();
    // The list of the drawn parts' names down the left edge: row i's rectangle.
    owl::TRect LegendRow(int i) const;
    // Where the survey point numbered `no` is drawn (client coordinates);
    // false when no shown outline passes through it.
    bool PointOnView(int no, owl::TPoint& at);

    // Asks V_CmdEnable for the state of every tool item.
    void CommandEnable();
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    DECLARE_RESPONSE_TABLE(TKannizu);

protected:
    void SetupWindow() override;
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    void EvSize(UINT sizeType, const owl::TSize& size);
    // A click on a part's name picks the part: message 1126 with its number
    // goes to this window. A click inside the drawn outline of a part that
    // belongs to a parcel group picks the group: message 1127 with the group
    // number and, in the low 16 bits of lParam, the program of that part.
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    // Where the outlines are drawn: below the tool bar, as far down as the
    // parent window shows this one.
    owl::TRect DrawingArea();

private:
    TBCooNs* bd_ = nullptr;
    TToolBarX* toolBar_ = nullptr;
    TKnzDispDiz dispDiz_;
    owl::TWindow* info_[InfoWindowCount] = {};
    std::vector<DWORD> zentaizu_;
    int state_ = 0;
    int zhyMode_ = 0;
    int dataType_ = 0;
    int viewUpdates_ = 0;
};
