// The command-information object, the scripted graphic cursor and the message
// bar. Nothing is drawn: the cursor takes its answers from what a test or the
// host program's script put in, in order, and a missing answer is a cancel.
#include "cmdcursor/cmdinf.h"

void TPswMBWindow::PushMsg() { saved_.push_back(text_); }

void TPswMBWindow::PopMsg() {
    if (saved_.empty()) return;
    text_ = saved_.back();
    saved_.pop_back();
}

void TPswMBWindow::SetMsg(const char* text) {
    text_ = text ? text : "";
    shown_.push_back(text_);
}

bool GCSR::Select(PT& out, TPswMBWindow* bar, const char* prompt) {
    if (bar && prompt) bar->SetMsg(prompt);
    if (points_.empty()) return false;
    out = points_.front();
    points_.pop_front();
    return true;
}

bool GCSR::GetBox(RECTX& out, TPswMBWindow* bar, const char* prompt) {
    if (bar && prompt) bar->SetMsg(prompt);
    if (boxes_.empty()) return false;
    out = boxes_.front();
    boxes_.pop_front();
    return true;
}

void CMDINF::HelpPush(long context, const char* file) { help_.push_back({context, file ? file : ""}); }

void CMDINF::HelpPop() {
    if (!help_.empty()) help_.pop_back();
}

void CMDINF::HelpOpen() { opened_.push_back(help_.empty() ? -1 : help_.back().context); }

int GCSR::Select(PT* point, GCSR_NOTIFY notify, void* notifyData) {
    if (notify) notify(zumen, 0, notifyData);
    if (points_.empty() || !point) return 0;
    *point = points_.front();
    points_.pop_front();
    return 1;
}

int GCSR::GetPoint(PT* point, void*, void*, GCSR_NOTIFY notify, void* notifyData, void*, void*) {
    return Select(point, notify, notifyData);
}

int GCSR::GetBox(PT* corners, void*, void*, GCSR_NOTIFY notify, void* notifyData, void*, void*) {
    if (notify) notify(zumen, 0, notifyData);
    if (boxes_.empty() || !corners) return 0;
    const RECTX r = boxes_.front();
    boxes_.pop_front();
    corners[0] = PT(r.x1, r.y1);
    corners[1] = PT(r.x2, r.y2);
    return 1;
}
