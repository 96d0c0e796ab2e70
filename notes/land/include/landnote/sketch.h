// The land note's sketch pane: the sketch window with the land tool bar (the
// host's coordinate input, the data-communication pop-up and the number/name
// switch of the point input mode) and the jumps from a picked part or parcel
// group to the host.
#pragma once
#include "kannizu.h"
#include "owl/framewin.h"
#include "win/types.h"

class TochiNote;


class TBinderKannizu : public TKannizu {
public:
    // Made in the note's sheet rectangle (left, top, right, bottom).
    TBinderKannizu(owl::TWindow* note, const owl::TRect& rect);
    const char* GetClassName() override { return "TKannizu"; }

    void V_ExecCmd(int id) override;
    void V_CmdEnable(TToolBarXEnabler& ce) override;
    // Updates the view; with `resetDataType` first back to data type 0.
    void Refresh(bool resetDataType);
    // Adds the parts (1250), stopping at the first one refused; the view is
    // refreshed only when the last add succeeded.
    void AddParts(const DWORD* parts, unsigned count);
    // Clears the display conditions and adds the parts (1251); always refreshes.
    void ReplaceParts(const DWORD* parts, unsigned count);
    // The pop-up of 1252 and 1253 under tool item 1001, owned by the note.
    void ShowCommPopup();
    // Its two items, appended to a menu.
    static void FillCommPopup(owl::TMenu& menu);

    int NoModeBitmap = -1;
    int NameModeBitmap = -1;

    DECLARE_RESPONSE_TABLE(TBinderKannizu);

protected:
    void SetupWindow() override;
    LRESULT EvShowWindow(WPARAM show, LPARAM status);
    LRESULT EvPickPart(WPARAM part, LPARAM);
    LRESULT EvPickGroup(WPARAM group, LPARAM program);

private:
    bool NameMode() const { return GetZhyMode() != 0; }
};
