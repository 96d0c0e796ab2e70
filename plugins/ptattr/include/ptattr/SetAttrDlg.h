// PtAttr's dialogs: SetAttrDlg ("座標属性描画"), which edits the placement
// settings while the chosen points are highlighted, and SelectFuncDlg, the
// choice among up to three modes. Each runs with a resource module made for
// the plug-in just for that run.
#pragma once
#include <cstdint>

#include "owl/control.h"
#include "panelbase.h"
#include "ptattr/PtAttr.h"
#include "ptattr/attrwidgets.h"

class TPlotMarkList;

class SetAttrDlg : public TDialogX {
public:
    SetAttrDlg(owl::TWindow* parent, AttrSettings* settings, owl::TModule* module);
    ~SetAttrDlg() override;

    const AttrSettings& Settings() const { return copy_; }
    TPlotMarkList* MarkList() const { return list_; }
    ptattr::COLWIN* ColourWindow() const { return colwin_; }
    // Whether the mark list is shown (module-wide, as the list is one at a time).
    static bool ListShown();

    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    void EvDrawItem(UINT ctrlId, DRAWITEMSTRUCT& draw);
    LRESULT EvMarkChosen(WPARAM, LPARAM);
    LRESULT EvMarkDismissed(WPARAM, LPARAM);
    void CmOk();
    void CmCancel();

protected:
    void SetupWindow() override;

private:
    void ShowItem(int id, bool show);
    void ShowLabelControls();
    void ShowSize(int id, double v);
    void ShowKeta();

    AttrSettings copy_;
    AttrSettings* caller_;
    bool handed_back_ = false;
    TPlotMarkList* list_ = nullptr;
    ptattr::COLWIN* colwin_ = nullptr;
    char* fonts_[8] = {};
    owl::TComboBox* layers_;
    owl::TComboBox* font_list_;
    DECLARE_RESPONSE_TABLE(SetAttrDlg);
};

class SelectFuncDlg : public TDialogX {
public:
    SelectFuncDlg(owl::TWindow* parent, const char* caption, int count, char** labels, uint16_t* choice,
                  owl::TModule* module);
    void CmChoice(UINT id);

protected:
    void SetupWindow() override;

private:
    const char* caption_;
    int count_;
    char** labels_;
    uint16_t* choice_;
    DECLARE_RESPONSE_TABLE(SelectFuncDlg);
};

// 1 when the dialog ended with OK, else 0.
int RunSetAttrDlg(owl::TWindow* parent, AttrSettings* s);
// 1 when a choice was made (the dialog ended through one of its buttons).
int RunSelectFuncDlg(owl::TWindow* parent, const char* caption, int count, char** labels, uint16_t* choice);
