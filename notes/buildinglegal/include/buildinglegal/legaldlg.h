// The legal-table dialogs of the building notes. The divided-building note
// asks for the case type and drawing date (OutDlgK_First) and one building
// record (SelOutDlgK); the ordinary-building note for the case type and date
// (OutDlgF_First) and several buildings, each with a land number and a
// division code (SelOutDlgF_Edit). The choices go to the host INI
// ([LEGAL_TOUT_1]) and the DSelect hand-over file ([LEGAL_TOUT_2]), which
// the registration-data writers read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "panelbase.h"

struct ZRDB;

namespace buildinglegal {
// Caption of the dialogs and their messages.
extern const char* const kCaption;
// The module the dialog templates belong to.
owl::TModule& Module();
}  // namespace buildinglegal

// Case type of a divided building (case group 1: 区分表題 0, その他（区分） 2;
// any other group: 区分合体 1) and the drawing date.
class OutDlgK_First : public TDialogX {
public:
    OutDlgK_First(owl::TWindow* note, int group);
    void SetItems(int phase) override;
    virtual void GetItems();

    DECLARE_RESPONSE_TABLE(OutDlgK_First);

protected:
    void SetupWindow() override;

private:
    unsigned char group_;
};

// One building record of the case group, from a single-selection list.
class SelOutDlgK : public TDialogX {
public:
    SelOutDlgK(owl::TWindow* note, ZRDB* db, int group);
    void SetItems(int phase) override;
    virtual void GetItems();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    DECLARE_RESPONSE_TABLE(SelOutDlgK);

protected:
    void SetupWindow() override;

private:
    ZRDB* db_;
    unsigned char group_;
};

// Case type of an ordinary building (eight cases, the stored index
// preselected) and the drawing date.
class OutDlgF_First : public TDialogX {
public:
    explicit OutDlgF_First(owl::TWindow* note);
    void SetItems(int phase) override;
    virtual void GetItems();

    DECLARE_RESPONSE_TABLE(OutDlgF_First);

protected:
    void SetupWindow() override;
};

// Several buildings of the case group, and for the building under the
// caret a land number (cases 3, 4, 5) and a division code (case 3).
class SelOutDlgF_Edit : public TDialogX {
public:
    struct Detail {
        unsigned short record;
        std::optional<std::string> landNumber, divisionCode;
    };

    SelOutDlgF_Edit(owl::TWindow* note, ZRDB* db, int group);
    void SetItems(int phase) override;
    virtual void GetItems();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    // The detail records in creation order.
    const std::vector<Detail>& Details() const { return details_; }

    DECLARE_RESPONSE_TABLE(SelOutDlgF_Edit);

protected:
    void SetupWindow() override;

private:
    // Shows the list's caret item (none: -1) in edits 104, 102 and 103.
    void ShowCurrent(int item);
    // Stores edit 102 or 103 into the current building's detail record.
    void StoreEdit(int id);
    Detail* FindDetail(unsigned short record);

    ZRDB* db_;
    unsigned char group_;
    std::vector<Detail> details_;
    int current_ = -2;  // the item shown; -2 before the first
};

// Fills list 108 of a dialog with the building records of a case group, in
// the database's order: the name text as the item, the record number as its
// data. Group 0 takes ordinary main buildings, 1 one-buildings, 2 main units;
// any other group none.
void FillBuildingList(TDialogX& dialog, ZRDB* db, int group);

// Each shows "建物が存在しません" and gives false when the database holds no
// record; otherwise runs its dialog and gives true when it ended with OK.
bool RunOutDlgK_First(owl::TWindow* note, ZRDB* db, int group);
bool RunSelOutDlgK(owl::TWindow* note, ZRDB* db, int group);
bool RunOutDlgF_First(owl::TWindow* note, ZRDB* db);
bool RunSelOutDlgF_Edit(owl::TWindow* note, ZRDB* db, int group);
