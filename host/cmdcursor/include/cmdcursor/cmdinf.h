// The host objects a command plug-in is entered with: CMDINF (drawing, cursor,
// function number, drawing settings, help stack), the graphic cursor GCSR whose
// answers come from a script, and the page window's message bar TPswMBWindow.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "drawing/planegeom.h"
#include "drawing/zumen.h"
#include "owl/window.h"
#include "win/types.h"

struct HDC__;

// The page window's message bar: one text, saved and restored on a stack.
// Its window is made with the object, as the host's bar always has one, so
// that commands can put their own bars over its client area.
class TPswMBWindow : public owl::TWindow {
public:
    enum { kWidth = 735, kHeight = 20 };  // client size in pixels
    TPswMBWindow();
    ~TPswMBWindow() override;
    // Shows the current text on the bar's grey face.
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    void PushMsg();
    void PopMsg();  // an empty stack leaves the text as it is
    void SetMsg(const char* text);
    const std::string& Text() const { return text_; }
    size_t Depth() const { return saved_.size(); }
    // Every text the bar showed, in order (CP932).
    const std::vector<std::string>& Shown() const { return shown_; }
    // The four search switches the bar's search options show (the user may
    // change them while picking elements).
    uint16_t srchSw[4] = {1, 0, 1, 0};

private:
    std::string text_;
    std::vector<std::string> saved_;
    std::vector<std::string> shown_;
};

// The notify callback of a cursor input (the drawing, an integer, the
// callback data); called once while the cursor waits.
using GCSR_NOTIFY = void (*)(ZUMEN* zumen, int code, void* data);

// One picked entry: what was picked (1 element, 2 block), its block and its
// store-wide element number (DEM_WHOLE_BLOCK for a whole block).
struct GCSR_SRCHENT {
    uint8_t kind = 1;
    uint16_t block = 0;
    uint32_t element = 0;
};

// A table of picked entries with a capacity; highlighting is the choose state
// of the picked elements.
class GCSR_SRCHTBL {
public:
    GCSR_SRCHTBL(ZUMEN* zumen, unsigned short capacity) : zumen_(zumen), cap_(capacity) {}
    ~GCSR_SRCHTBL() { ++Destroyed(); }
    int Cnt() const { return static_cast<int>(ents_.size()); }
    // 0 for an index outside the table.
    int Get(int index, unsigned char* kind, unsigned short* block, unsigned long* element) const;
    // Bounding rectangle of the entries' elements (drawing coordinates); 0
    // when nothing has a point.
    int GetRect(RECTX* out) const;
    // Switches highlighting on (1) or off (0 with 1 as argument: all off).
    void AllOff(int);
    // False (nothing added) when full.
    bool Add(const GCSR_SRCHENT& e);
    int AllOffCalls() const { return all_off_; }
    // Tables destroyed in this process (tests check their creators free them).
    static int& Destroyed() {
        static int n = 0;
        return n;
    }

private:
    void Choose(bool on);
    ZUMEN* zumen_;
    unsigned short cap_;
    std::vector<GCSR_SRCHENT> ents_;
    int all_off_ = 0;
};

// The search filter: what was picked, block, element number and the element's
// kind code ('1' figure, '2' text, '3' image, '4' reference); nonzero accepts.
using GCSR_FILTER = int (*)(unsigned char, unsigned short, unsigned long, unsigned char);
// The draw callback of point input: drawing, DC, an integer, the cursor point,
// an integer, callback data; draws or takes down a preview at the point.
using GCSR_DRAW = void (*)(ZUMEN* zumen, HDC__* dc, int, const PT* point, int, void* data);
unsigned char GCSR_KindCode(uint16_t elementCode);

// The graphic cursor: point, box and element input. Each input takes the next
// scripted answer of its kind; with none left the user cancels (false).
class GCSR {
public:
    // The drawing the cursor works on (handed to the notify callbacks).
    ZUMEN* zumen = nullptr;

    // The host's input calls: 1 when input was given (in paper coordinates),
    // 0 when the user ended the input. Callbacks not named are passed as null.
    int Select(PT* point, GCSR_NOTIFY notify, void* notifyData);
    int GetPoint(PT* point, void* check, void* checkData, GCSR_NOTIFY notify, void* notifyData, void* draw,
                 void* drawData);
    int GetBox(PT* corners, void* check, void* checkData, GCSR_NOTIFY notify, void* notifyData, void* drag,
               void* draw);

    // Element search: the next scripted pick list goes into the table, each
    // entry through the filter (one that is refused is left out); 1 when a
    // pick was scripted (confirmed), 0 when none is left (cancelled).
    int SrchElm(GCSR_SRCHTBL& table, unsigned short mode, char* prompt, GCSR_FILTER filter);
    void ScriptPick(std::vector<GCSR_SRCHENT> picks) { picks_.push_back(std::move(picks)); }
    size_t PendingPicks() const { return picks_.size(); }
    // The modes SrchElm was called with, in order.
    const std::vector<unsigned short>& SearchModes() const { return modes_; }
    // Switch states the user sets on the message bar during the next pick.
    void ScriptSwitches(const uint16_t sw[4]) { switches_.push_back({sw[0], sw[1], sw[2], sw[3]}); }

    // The cursor's window (may be null); commands send it private messages
    // around changes of what its preview shows.
    HWND window = nullptr;
    // The DC the draw callback of GetPoint is given (null: none is made).
    HDC__* drawDC = nullptr;

    void ScriptPoint(const PT& p) { points_.push_back(p); }
    void ScriptBox(const RECTX& r) { boxes_.push_back(r); }
    // A point; the prompt goes to the message bar when one is given.
    bool Select(PT& out, TPswMBWindow* bar = nullptr, const char* prompt = nullptr);
    bool GetBox(RECTX& out, TPswMBWindow* bar = nullptr, const char* prompt = nullptr);
    size_t PendingPoints() const { return points_.size(); }
    size_t PendingBoxes() const { return boxes_.size(); }

private:
    std::deque<PT> points_;
    std::deque<RECTX> boxes_;
    std::deque<std::vector<GCSR_SRCHENT>> picks_;
    std::deque<std::vector<uint16_t>> switches_;
    std::vector<unsigned short> modes_;
};

// The host's drawing settings: the five current drawing attributes.
struct CMDSETTINGS {
    uint8_t attr[5] = {1, 0, 0, 0, 0};  // layer, colour, line type, line width, second colour
};

class CMDINF {
public:
    ZUMEN* zumen = nullptr;
    GCSR* cursor = nullptr;
    uint16_t fn = 0;
    CMDSETTINGS* settings = nullptr;

    // The help contexts of open dialogs; HelpOpen shows the innermost.
    void HelpPush(long context, const char* file);
    void HelpPop();
    void HelpOpen();
    size_t HelpDepth() const { return help_.size(); }
    // Contexts HelpOpen was asked to show, in order (-1: none was pushed).
    const std::vector<long>& HelpOpened() const { return opened_; }

private:
    struct Help {
        long context;
        std::string file;
    };
    std::vector<Help> help_;
    std::vector<long> opened_;
};
