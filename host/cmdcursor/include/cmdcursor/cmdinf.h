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

// The page window's message bar: one text, saved and restored on a stack.
class TPswMBWindow {
public:
    void PushMsg();
    void PopMsg();  // an empty stack leaves the text as it is
    void SetMsg(const char* text);
    const std::string& Text() const { return text_; }
    size_t Depth() const { return saved_.size(); }
    // Every text the bar showed, in order (CP932).
    const std::vector<std::string>& Shown() const { return shown_; }

private:
    std::string text_;
    std::vector<std::string> saved_;
    std::vector<std::string> shown_;
};

// The notify callback of a cursor input (the drawing, an integer, the
// callback data); called once while the cursor waits.
using GCSR_NOTIFY = void (*)(ZUMEN* zumen, int code, void* data);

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
