// The dialogs of PtAttr2: JokenDlg ("作画条件設定"), the drawing conditions
// set before picking, and KakuninDlg ("作画の確認"), which shows the rounded X
// and Y of a picked place and asks whether to draw it.
#pragma once
#include "owl/control.h"
#include "panelbase.h"
#include "ptattr/PtAttr2.h"
#include "ptattr/attrwidgets.h"

class CMDINF;
class TPlotMarkList;

class JokenDlg : public TDialogX {
public:
    JokenDlg(owl::TWindow* parent, PointInfoSettings* settings, CMDINF* inf);
    ~JokenDlg() override;

    const PointInfoSettings& Settings() const { return copy_; }
    TPlotMarkList* MarkList() const { return list_; }
    bool ListUsable() const { return usable_; }
    ptattr::COLWIN* ColourWindow() const { return colwin_; }

    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    void EvDrawItem(UINT ctrlId, DRAWITEMSTRUCT& draw);
    LRESULT EvMarkChosen(WPARAM, LPARAM);
    LRESULT EvMarkDismissed(WPARAM, LPARAM);
    void CmOk();
    void CmCancel();
    void CmHelp();

protected:
    void SetupWindow() override;

private:
    void ShowLabels(bool show);
    void ShowSize(int id, double v);
    void ShowKeta();
    void DeleteList();

    PointInfoSettings copy_;
    PointInfoSettings* caller_;
    CMDINF* inf_;
    TPlotMarkList* list_ = nullptr;
    bool usable_ = false;
    ptattr::COLWIN* colwin_ = nullptr;
    char* fonts_[8] = {};
    owl::TEdit* size_;
    owl::TEdit* mark_size_;
    owl::TEdit* keta_;
    owl::TEdit* xlabel_;
    owl::TEdit* ylabel_;
    owl::TComboBox* layers_;
    owl::TComboBox* font_list_;
    DECLARE_RESPONSE_TABLE(JokenDlg);
};

class KakuninDlg : public TDialogX {
public:
    KakuninDlg(owl::TWindow* parent, const PT& rounded, PointInfoSettings settings);
    void CmYes();
    void CmNo();

protected:
    void SetupWindow() override;

private:
    PT point_;
    PointInfoSettings settings_;
    DECLARE_RESPONSE_TABLE(KakuninDlg);
};

// The plug-in's own module, which holds the dialog templates.
owl::TModule& PtAttr2Module();
