// The progress meter dialog and its step driver: a job derived from TMeterLoop
// runs step by step inside the dialog's setup, with the window messages handled
// between steps and an abort button (中止). It knows nothing of what a job does.
#pragma once

#include "owl/control.h"
#include "panelbase.h"

// A long job cut into steps.
class TMeterLoop {
public:
    virtual ~TMeterLoop() = default;
    // Performs the next step; sets the percent (0-100) and the text to show
    // (empty: no change). Nonzero while more steps follow, 0 at the end.
    virtual int Step(short* percent, char* text, int textSize) = 0;

    int failed = 0;  // set by a job to end the dialog with Cancel
};

// A percentage bar on a template control (window class "MeterCtl").
class TMeter : public owl::TControl {
public:
    TMeter(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);
    // Stores the value (at most 100); with repaint, redraws at once.
    virtual void SetValue(unsigned short value, bool repaint);
    const char* GetClassName() override { return "MeterCtl"; }
    virtual COLORREF RestColor();
    virtual COLORREF BarColor();
    virtual COLORREF TextColor();
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    unsigned short GetValue() const { return value_; }

private:
    unsigned short value_ = 0;
};

// The meter of the progress dialog (control 99).
class UMeter : public TMeter {
public:
    UMeter(owl::TWindow* parent, owl::TModule* module = nullptr) : TMeter(parent, 99, module) {}
    COLORREF RestColor() override;
    COLORREF BarColor() override;
    COLORREF TextColor() override;
};

class TBaseDlgEx : public TDialogX {
public:
    TBaseDlgEx(owl::TWindow* parent, const char* caption, owl::TModule* module);
    ~TBaseDlgEx() override;
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    // What command 1001 stood for, as a typed call: clears the frame (101)
    // and shows the text in control 100.
    void ShowStepText(const char* text);
    UMeter* Meter() const { return meter_; }

protected:
    void SetupWindow() override;
    UMeter* meter_;
};

class TMeterDlgEx : public TBaseDlgEx {
public:
    TMeterDlgEx(owl::TWindow* parent, TMeterLoop* job, const char* caption, owl::TModule* module);
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    bool Aborted() const { return abort_ != 0; }

protected:
    void SetupWindow() override;

private:
    TMeterLoop* job_;
    int abort_ = 0;
};

// Runs the progress dialog over a job; true when the job ran to its end.
bool RunMeterDialog(owl::TWindow* parent, TMeterLoop* job, const char* caption);
