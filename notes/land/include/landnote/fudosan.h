// The real-estate report survey-data output (不動産報告書観測情報出力): a
// dialog collects the reference points, the adjustment text and the parcels
// surveyed; their boundary points are grouped by the radial parts that
// sighted them, and a detail text and an exchange INI naming it are written.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "panelbase.h"
#include "win/types.h"

class TBCooNs;

// One reference point of section 17 with its optional texts.
struct FudosanReference {
    DWORD point = 0;
    std::optional<std::string> accuracy, stake, remarks;
};

// One sighted point of section 18 with the instrument and backsight point of
// the radial part that sighted it (0 when none did).
struct FudosanSighted {
    DWORD point = 0, instrument = 0, backsight = 0;
};

// Point texts: "%5lu:%s" (number, full name); the name or "<名称無>"; and
// "%s(%.3f,%.3f)" (name, coordinates), empty for a point without coordinates.
std::string FudosanListLine(TBCooNs* bd, DWORD point);
std::string FudosanPointName(TBCooNs* bd, DWORD point);
std::string FudosanPointText(TBCooNs* bd, DWORD point);

// The boundary points of the parcel groups, each once, in order of first
// appearance.
std::vector<DWORD> FudosanParcelPoints(TBCooNs* bd, const std::vector<long>& parcels);
// Moves the pending points to the sighted list, radial part by radial part;
// the points no radial part sighted follow with instrument and backsight 0.
std::vector<FudosanSighted> GroupByRadialParts(TBCooNs* bd, std::vector<DWORD> pending);
// The whole detail text (CP932, CR LF line ends).
std::string FudosanDetailText(TBCooNs* bd, const std::vector<FudosanReference>& references,
                              const std::string& adjustment, const std::vector<FudosanSighted>& sighted);
// The detail text's path and name of an exchange INI path: the same folder
// and file name with the extension ".txt".
std::string FudosanTextPath(const std::string& iniPath);
std::string FudosanTextName(const std::string& iniPath);

class Out_Fudosan_Dlg : public TDialogX {
public:
    Out_Fudosan_Dlg(owl::TWindow* note, const char* iniPath, TBCooNs* bd);
    virtual void CmAddPoint();
    virtual void CmDeletePoints();
    virtual void CmAddParcel();
    virtual void CmDeleteParcels();
    virtual void CmOk();
    virtual void CmCancel();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    const std::vector<FudosanReference>& References() const { return References_; }

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(Out_Fudosan_Dlg);

private:
    void Show(int k);
    void Enable();
    void StoreEdit(int id);
    bool WriteFiles(const std::string& text);

    std::string IniPath, TextPath, TextName;
    TBCooNs* Bd;
    std::vector<FudosanReference> References_;
    int Current = -2;  // the reference point shown, -1 none, -2 not shown yet
};

class SelectPointDlg : public TDialogX {
public:
    SelectPointDlg(owl::TWindow* parent, TBCooNs* bd);
    using TDialogX::SetItems;
    virtual void SetItems();
    virtual void CmCancel();
    virtual void CmOk();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    DWORD Result = 0;

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelectPointDlg);
    TBCooNs* Bd;
};

class SelectKakutiDlg : public TDialogX {
public:
    SelectKakutiDlg(owl::TWindow* parent, TBCooNs* bd);
    using TDialogX::SetItems;
    virtual void SetItems();
    virtual void CmCancel();
    virtual void CmOk();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    long Result = -1;

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelectKakutiDlg);
    TBCooNs* Bd;
};

// The chosen point handle, 0 on cancel; the chosen parcel group, -1 on cancel.
DWORD ExecSelectPointDlg(owl::TWindow* parent, TBCooNs* bd);
long ExecSelectKakutiDlg(owl::TWindow* parent, TBCooNs* bd);
// Asks before an existing detail text is overwritten, refuses an INI path
// that is its own detail text, and runs the dialog; true when the files were
// written and the dialog closed with OK.
bool ExecOutFudosanDlg(owl::TWindow* note, const char* iniPath, TBCooNs* bd);
