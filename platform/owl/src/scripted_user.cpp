// The scripted user and the calls it answers: MessageBox, the file and folder
// dialogs, pop-up menus and the dialogs' modal runs; plus the script-file
// reader. Unanswered interactions take the safe default and are echoed to
// standard error in UTF-8.
#include "owl/scripted_user.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "internal.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/render.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace owl {

// Step builders for AnswerDialog. Check encodes its state as "1" or "0" in the text field, which
// RunSteps compares against "1".
DialogStep SetText(int id, const std::string& text) { return DialogStep{DialogStep::SetText, id, text, {}, {}}; }
DialogStep Check(int id, bool checked) { return DialogStep{DialogStep::Check, id, checked ? "1" : "0", {}, {}}; }
DialogStep Select(int id, int index) { return DialogStep{DialogStep::Select, id, {}, {index}, {}}; }
DialogStep SelectText(int id, const std::string& text) { return DialogStep{DialogStep::SelectText, id, text, {}, {}}; }
DialogStep SelectItems(int id, const std::vector<int>& indexes) {
    return DialogStep{DialogStep::SelectItems, id, {}, indexes, {}};
}
DialogStep Focus(int id) { return DialogStep{DialogStep::Focus, id, {}, {}, {}}; }
DialogStep Press(int id) { return DialogStep{DialogStep::Press, id, {}, {}, {}}; }
DialogStep Do(std::function<void(TDialog&)> action) { return DialogStep{DialogStep::Custom, 0, {}, {}, std::move(action)}; }

// One scripted user for the whole program, built on first use; every answered call below consults
// it.
TScriptedUser& ScriptedUser() {
    static TScriptedUser user;
    return user;
}

namespace {

// Used only to name a box's default answer in the echoed note.
const char* AnswerName(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "CANCEL";
    case IDABORT: return "ABORT";
    case IDRETRY: return "RETRY";
    case IDIGNORE: return "IGNORE";
    case IDYES: return "YES";
    case IDNO: return "NO";
    default: return "?";
    }
}

// The buttons a box shows, in left-to-right order; the default-button index in the flags picks
// from this list, and any type not listed is a single OK.
std::vector<int> BoxButtons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

}  // namespace

// Returns the first expectation, in the order they were added, that is of the kind asked for, has
// uses left and passes match. It counts one use. A times of 0 never runs out.
TScriptedUser::Expectation* TScriptedUser::Take(Expectation::Kind kind,
                                                const std::function<bool(const Expectation&)>& match) {
    for (auto& e : expectations_) {
        if (e.kind != kind || (e.times > 0 && e.used >= e.times)) continue;
        if (!match(e)) continue;
        ++e.used;
        return &e;
    }
    return nullptr;
}

void TScriptedUser::Note(const std::string& line, bool unexpected) {
    if (unexpected) unexpected_.push_back(line);
    // Every note goes to standard error while echo_ is set, whether or not it is recorded as
    // unexpected.
    if (echo_) std::fprintf(stderr, "karvo: %s\n", line.c_str());
}

// An empty caption or text part matches any box; a non-empty text part only has to occur somewhere
// in the box text.
void TScriptedUser::AnswerMessageBox(int answer, const std::string& caption, const std::string& textPart, int times) {
    Expectation e{Expectation::Box};
    e.answer = answer;
    e.caption = caption;
    e.text = textPart;
    e.times = times;
    expectations_.push_back(std::move(e));
}

void TScriptedUser::AnswerDialog(const std::string& templateName, std::vector<DialogStep> steps, int times) {
    Expectation e{Expectation::Dialog};
    e.name = templateName;
    e.steps = std::move(steps);
    e.times = times;
    expectations_.push_back(std::move(e));
}

void TScriptedUser::AnswerFileDialog(const std::string& path, int times) {
    Expectation e{Expectation::File};
    e.name = path;
    e.times = times;
    expectations_.push_back(std::move(e));
}

void TScriptedUser::AnswerFolderDialog(const std::string& path, int times) {
    Expectation e{Expectation::Folder};
    e.name = path;
    e.times = times;
    expectations_.push_back(std::move(e));
}

void TScriptedUser::AnswerPopupMenu(int command, int times) {
    Expectation e{Expectation::Menu};
    e.answer = command;
    e.times = times;
    expectations_.push_back(std::move(e));
}

void TScriptedUser::AnswerPrintDialog(bool ok, int times) {
    Expectation e{Expectation::Print};
    e.answer = ok ? IDOK : IDCANCEL;
    e.times = times;
    expectations_.push_back(std::move(e));
}

void TScriptedUser::SetKeyDown(int vk, bool down) {
    // Removing first keeps each key at most once in the list, however often it is pressed.
    keys_down_.erase(std::remove(keys_down_.begin(), keys_down_.end(), vk), keys_down_.end());
    if (down) keys_down_.push_back(vk);
}

bool TScriptedUser::IsKeyDown(int vk) const {
    return std::find(keys_down_.begin(), keys_down_.end(), vk) != keys_down_.end();
}

std::vector<std::string> TScriptedUser::Pending() const {
    // Indexed by the kind enum, so these names must stay in the same order as Expectation's kinds.
    static const char* kinds[] = {"msgbox", "dialog", "file", "folder", "menu", "print"};
    std::vector<std::string> out;
    for (const auto& e : expectations_) {
        // Exhausted expectations and those with times 0 (unlimited) are never listed as pending.
        if (e.times == 0 || e.used >= e.times) continue;
        std::string what = kinds[e.kind];
        const std::string detail = e.kind == Expectation::Box ? e.caption + "/" + e.text : e.name;
        // A box with neither caption nor text gives "/", and is listed by its kind alone.
        if (!detail.empty() && detail != "/") what += " " + sjis::ToUtf8(detail);
        out.push_back(what);
    }
    return out;
}

void TScriptedUser::Reset() {
    expectations_.clear();
    boxes_.clear();
    fileDialogs_.clear();
    unexpected_.clear();
    keys_down_.clear();
    beeps_ = 0;
}

int TScriptedUser::OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    const std::vector<int> buttons = BoxButtons(flags);
    // The default-button bits shifted down by 8 give the button index, clamped to the last button.
    // Example: the second default button on a yes/no box gives index 1, which is IDNO; on an
    // OK-only box it clamps to index 0.
    const size_t def = std::min<size_t>((flags & MB_DEFMASK) >> 8, buttons.size() - 1);
    int answer = buttons[def];
    bool scripted = false;
    Expectation* e = Take(Expectation::Box, [&](const Expectation& x) {
        return (x.caption.empty() || x.caption == caption) &&
               (x.text.empty() || sjis::Find(text, x.text) != std::string::npos);
    });
    const std::string shown = "message box [" + sjis::ToUtf8(caption) + "] " + sjis::ToUtf8(text);
    // A scripted answer is used only if the box actually has that button; otherwise the default
    // answer stands and the mismatch is noted.
    if (e && std::find(buttons.begin(), buttons.end(), e->answer) != buttons.end()) {
        answer = e->answer;
        scripted = true;
    } else if (e) {
        Note(shown + ": scripted answer " + std::to_string(e->answer) + " is not a button of this box", true);
    } else {
        Note(shown + " -> " + AnswerName(answer), true);
    }
    // Every box is recorded, scripted or not, with the answer actually returned.
    boxes_.push_back(MessageBoxRecord{owner, text, caption, flags, answer, scripted});
    return answer;
}

void TScriptedUser::RunSteps(TDialog& d, const std::vector<DialogStep>& steps) {
    const std::string name = sjis::ToUtf8(d.GetTemplateId().Key());
    for (const DialogStep& s : steps) {
        // A step that ends the dialog, for example pressing OK, makes every later step a recorded
        // mismatch.
        if (d.Ended()) {
            Note("dialog " + name + ": ended before all scripted steps ran", true);
            return;
        }
        if (s.kind == DialogStep::Custom) {
            if (s.action) s.action(d);
            PumpMessages();
            continue;
        }
        TWindow* c = d.ChildWithId(s.id);
        // A missing or handle-less control records a note and moves on to the next step instead of
        // stopping the script.
        auto fail = [&](const char* why) { Note("dialog " + name + ": control " + std::to_string(s.id) + " " + why, true); };
        if (!c || !c->GetHandle()) {
            fail("does not exist");
            continue;
        }
        bool ok = true;
        switch (s.kind) {
        case DialogStep::SetText:
            if (auto* e = dynamic_cast<TEdit*>(c)) ok = e->Type(s.text);
            else if (auto* cb = dynamic_cast<TComboBox*>(c)) ok = cb->UserSelect(cb->FindExactString(s.text.c_str()));
            else ok = false;
            break;
        case DialogStep::Check:
            if (auto* b = dynamic_cast<TCheckBox*>(c)) {
                const bool want = s.text == "1";
                // The box is clicked only when its state differs from the wanted one, and the
                // state is checked afterwards, so a click that did not toggle it counts as a
                // failure.
                if (b->IsChecked() != want) ok = b->Click();
                if (ok && b->IsChecked() != want) ok = false;
            } else {
                ok = false;
            }
            break;
        case DialogStep::Select:
        case DialogStep::SelectText: {
            auto* cb = dynamic_cast<TComboBox*>(c);
            auto* lb = dynamic_cast<TListBox*>(c);
            auto* lv = dynamic_cast<TListWindow*>(c);
            int index = s.items.empty() ? -1 : s.items[0];
            // Only a list box turns the text into an index. For a combo box or list view the index
            // stays the step's first item, or -1 when the step has none.
            if (s.kind == DialogStep::SelectText && lb) index = lb->FindExactString(s.text.c_str());
            if (cb) ok = cb->UserSelect(index);
            else if (lb) ok = lb->UserSelect(index);
            else if (lv) ok = lv->UserSelect(index);
            else ok = false;
            break;
        }
        case DialogStep::SelectItems: {
            auto* lb = dynamic_cast<TListBox*>(c);
            ok = lb && lb->UserSelectItems(s.items);
            break;
        }
        case DialogStep::Focus:
            // SetFocus returns the previous focus, which can be null, so success is also accepted
            // when the focus now rests on the control.
            ok = ::SetFocus(c->GetHandle()) != nullptr || ::GetFocus() == c->GetHandle();
            break;
        case DialogStep::Press:
            if (auto* b = dynamic_cast<TButton*>(c)) ok = b->Click();
            else ok = false;
            break;
        default:
            break;
        }
        if (!ok) fail("did not take the scripted action (wrong kind, disabled, read-only or no such item)");
        // Messages posted by the step are handled before the next step runs.
        PumpMessages();
    }
}

void TScriptedUser::OnDialog(TDialog& d) {
    const std::string key = d.GetTemplateId().Key();
    Expectation* e = Take(Expectation::Dialog, [&](const Expectation& x) { return sjis::EqualsNoCase(x.name, key); });
    if (e) {
        const std::vector<DialogStep> steps = e->steps;  // the list may grow while steps run
        RunSteps(d, steps);
        // A dialog still open after its steps gets a note; nothing closes it here.
        if (!d.Ended()) Note("dialog " + sjis::ToUtf8(key) + ": still open after its scripted steps", true);
        return;
    }
    const int def = d.DefaultButtonId();
    Note("dialog " + sjis::ToUtf8(key) + " -> button " + std::to_string(def), true);
    // With no script the dialog's default button is clicked when it is a TButton, and the choice
    // is noted as unexpected.
    if (auto* b = dynamic_cast<TButton*>(d.ChildWithId(def))) b->Click();
}

bool TScriptedUser::OnModelessDialog(TDialog& d) {
    const std::string key = d.GetTemplateId().Key();
    Expectation* e = Take(Expectation::Dialog, [&](const Expectation& x) { return sjis::EqualsNoCase(x.name, key); });
    // Unlike modal dialogs, an unscripted modeless dialog is left alone and produces no note.
    if (!e) return false;
    const std::vector<DialogStep> steps = e->steps;
    RunSteps(d, steps);
    return true;
}

void ActInModelessDialogs() {
    for (HWND h : AllWindows()) {
        auto* d = dynamic_cast<TDialog*>(GetWindowPtr(h));
        // Only visible modeless dialogs with a live handle are offered to the script; each call
        // uses up at most one matching expectation.
        if (!d || d->IsModal() || !d->GetHandle() || !d->IsWindowVisible()) continue;
        ScriptedUser().OnModelessDialog(*d);
    }
    PumpMessages();
}

bool TScriptedUser::OnFileDialog(bool save, std::string& path, HWND owner, const std::string& title,
                                 const std::string& initial) {
    // Each file dialog is recorded before the script is consulted, including repeated asks from
    // the read-only loop in FileDialog.
    fileDialogs_.push_back({save ? FileDialogRecord::Save : FileDialogRecord::Open, owner, title, initial});
    Expectation* e = Take(Expectation::File, [](const Expectation&) { return true; });
    if (!e) {
        Note(std::string(save ? "save" : "open") + " file dialog -> cancel", true);
        return false;
    }
    path = e->name;
    // A file the user picks in a folder of this machine is reached by its
    // Linux path, wherever the folder lies (a save names a file to be made).
    win::AdoptFolderOf(path);
    // A scripted "cancel" was stored as an empty path, so it returns false here just like an
    // unscripted dialog.
    return !path.empty();
}

bool TScriptedUser::OnFolderDialog(std::string& path, HWND owner, const std::string& title,
                                   const std::string& initial) {
    fileDialogs_.push_back({FileDialogRecord::Folder, owner, title, initial});
    Expectation* e = Take(Expectation::Folder, [](const Expectation&) { return true; });
    if (!e) {
        Note("folder dialog -> cancel", true);
        return false;
    }
    path = e->name;
    win::AdoptFolderOf(path);
    return !path.empty();
}

int TScriptedUser::OnPopupMenu(HMENU menu) {
    Expectation* e = Take(Expectation::Menu, [](const Expectation&) { return true; });
    if (!e) {
        Note("pop-up menu -> dismissed", true);
        return 0;
    }
    // A command of 0 answers the menu as dismissed.
    if (e->answer == 0) return 0;
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(e->answer), MF_BYCOMMAND);
    // GetMenuState returns -1 for a command the menu does not have, and a grayed or disabled item
    // cannot be chosen either; both give 0.
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) {
        Note("pop-up menu: item " + std::to_string(e->answer) + " is missing or disabled", true);
        return 0;
    }
    return e->answer;
}

bool TScriptedUser::OnPrintDialog() {
    Expectation* e = Take(Expectation::Print, [](const Expectation&) { return true; });
    if (!e) {
        Note("print dialog -> cancel", true);
        return false;
    }
    return e->answer == IDOK;
}

// ---- script files ----------------------------------------------------------------------

namespace {

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    // Trims spaces, tabs and carriage returns from both ends; an all-blank string becomes empty.
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Splits on " | ", with spaces on both sides, and trims each field. Example: "dialog | ABOUT |
// press 1" gives "dialog", "ABOUT" and "press 1"; a bar without spaces stays inside its field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find(" | ", start);
        out.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    return out;
}

bool ParseInt(const std::string& s, int& out) {
    // At most nine characters, an optional leading minus and digits only, so std::stoi can never
    // overflow an int or throw.
    if (s.empty() || s.size() > 9) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    out = std::stoi(s);
    return true;
}

bool ParseAnswer(const std::string& s, int& out) {
    static const std::pair<const char*, int> names[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT},
                                                        {"RETRY", IDRETRY},   {"IGNORE", IDIGNORE}, {"YES", IDYES},
                                                        {"NO", IDNO}};
    // Answer names are matched without regard to case; anything else must be a plain number.
    for (auto& [n, v] : names)
        if (sjis::EqualsNoCase(s, n)) {
            out = v;
            return true;
        }
    return ParseInt(s, out);
}

// "ID=VALUE" or "ID".
bool SplitIdValue(const std::string& s, int& id, std::string& value) {
    const size_t eq = s.find('=');
    value = eq == std::string::npos ? std::string() : s.substr(eq + 1);
    // Example: "12=abc" gives id 12 and value "abc", and "12" gives id 12 and an empty value.
    return ParseInt(Trim(s.substr(0, eq)), id);
}

bool ParseStep(const std::string& field, DialogStep& step) {
    const size_t sp = field.find(' ');
    // A step needs a verb, a space and an argument, so "press" alone is rejected.
    if (sp == std::string::npos) return false;
    const std::string verb = field.substr(0, sp), rest = Trim(field.substr(sp + 1));
    if (verb == "png") {
        // The dialog's picture at this moment, written to a Linux path.
        if (rest.empty()) return false;
        step = Do([rest](TDialog& d) {
            std::string error;
            // A failed write is recorded as unexpected when the step runs; it does not make the
            // script invalid.
            if (!WriteWindowPng(d.GetHandle(), rest, &error)) ScriptedUser().NoteUnexpected("png " + rest + ": " + error);
        });
        return true;
    }
    int id = 0;
    std::string value;
    if (!SplitIdValue(rest, id, value)) return false;
    // Script text is UTF-8 and is converted with sjis::FromUtf8 before it is compared with control
    // text.
    const std::string cp = sjis::FromUtf8(value);
    if (verb == "set") step = SetText(id, cp);
    else if (verb == "check") step = Check(id, true);
    else if (verb == "uncheck") step = Check(id, false);
    else if (verb == "focus") step = Focus(id);
    else if (verb == "press") step = Press(id);
    else if (verb == "selecttext") step = SelectText(id, cp);
    else if (verb == "select") {
        int index = 0;
        if (!ParseInt(value, index)) return false;
        step = Select(id, index);
    } else if (verb == "items") {
        std::vector<int> items;
        std::stringstream ss(value);
        std::string part;
        // Example: "items 5=1, 3" selects indexes 1 and 3; an empty or non-numeric part rejects
        // the whole step.
        while (std::getline(ss, part, ',')) {
            int v = 0;
            if (!ParseInt(Trim(part), v)) return false;
            items.push_back(v);
        }
        step = SelectItems(id, items);
    } else {
        return false;
    }
    return true;
}

int VirtualKey(const std::string& name) {
    if (sjis::EqualsNoCase(name, "SHIFT")) return VK_SHIFT;
    if (sjis::EqualsNoCase(name, "CONTROL")) return VK_CONTROL;
    if (sjis::EqualsNoCase(name, "LBUTTON")) return VK_LBUTTON;
    int v = 0;
    // A key name that is none of the three words must be a number; anything else gives -1, which
    // the caller rejects.
    return ParseInt(name, v) ? v : -1;
}

}  // namespace

bool TScriptedUser::LoadScriptText(const std::string& utf8, std::string* error) {
    std::stringstream in(utf8);
    std::string line;
    int number = 0;
    std::vector<Expectation> parsed;
    std::vector<std::pair<int, bool>> keys;
    auto bad = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Fields(line);
        int times = 1;
        // Only the last field can be "times=N", and N must be 0 or more; 0 makes the expectation
        // unlimited. Without it a line is used once.
        if (f.size() > 1 && f.back().rfind("times=", 0) == 0) {
            if (!ParseInt(f.back().substr(6), times) || times < 0) return bad("bad times");
            f.pop_back();
        }
        const std::string kind = f[0];
        // Starts as a message-box expectation; every other branch sets its own kind.
        Expectation e{Expectation::Box};
        e.times = times;
        if (kind == "msgbox") {
            bool have_answer = false;
            for (size_t i = 1; i < f.size(); ++i) {
                const size_t eq = f[i].find('=');
                // Each msgbox field must be key=value with a key of answer, caption or text, and
                // answer is required.
                if (eq == std::string::npos) return bad("expected key=value: " + f[i]);
                const std::string k = f[i].substr(0, eq), v = f[i].substr(eq + 1);
                if (k == "answer") {
                    if (!ParseAnswer(v, e.answer)) return bad("bad answer: " + v);
                    have_answer = true;
                } else if (k == "caption") {
                    e.caption = sjis::FromUtf8(v);
                } else if (k == "text") {
                    e.text = sjis::FromUtf8(v);
                } else {
                    return bad("unknown field: " + k);
                }
            }
            if (!have_answer) return bad("msgbox needs answer=");
        } else if (kind == "dialog") {
            if (f.size() < 2 || f[1].empty()) return bad("dialog needs a template name");
            e.kind = Expectation::Dialog;
            e.name = sjis::FromUtf8(f[1]);
            for (size_t i = 2; i < f.size(); ++i) {
                // The Press kind is only a placeholder; ParseStep overwrites the whole step or the
                // line fails.
                DialogStep s{DialogStep::Press};
                if (!ParseStep(f[i], s)) return bad("bad dialog step: " + f[i]);
                e.steps.push_back(std::move(s));
            }
        } else if (kind == "file" || kind == "folder") {
            if (f.size() != 2) return bad(kind + " needs a path or cancel");
            e.kind = kind == "file" ? Expectation::File : Expectation::Folder;
            // The word "cancel" stores an empty path, which the dialog handlers answer as a
            // cancel.
            e.name = f[1] == "cancel" ? std::string() : sjis::FromUtf8(f[1]);
        } else if (kind == "menu") {
            e.kind = Expectation::Menu;
            if (f.size() != 2 || !ParseInt(f[1], e.answer)) return bad("menu needs a command id");
        } else if (kind == "print") {
            e.kind = Expectation::Print;
            if (f.size() != 2 || (f[1] != "ok" && f[1] != "cancel")) return bad("print needs ok or cancel");
            e.answer = f[1] == "ok" ? IDOK : IDCANCEL;
        } else if (kind == "key") {
            int id = 0;
            std::string value;
            const size_t eq = f.size() == 2 ? f[1].find('=') : std::string::npos;
            if (eq == std::string::npos) return bad("key needs NAME=down|up");
            id = VirtualKey(f[1].substr(0, eq));
            value = f[1].substr(eq + 1);
            if (id < 0 || (value != "down" && value != "up")) return bad("bad key: " + f[1]);
            // Key lines are not expectations; their states are collected and applied only after
            // the whole script has parsed.
            keys.emplace_back(id, value == "down");
            continue;
        } else {
            return bad("unknown interaction: " + kind);
        }
        parsed.push_back(std::move(e));
    }
    // All or nothing: a broken script changes no expectation.
    for (auto& e : parsed) expectations_.push_back(std::move(e));
    // Key states follow the same all-or-nothing rule, being set only once every line is valid.
    for (auto& [k, down] : keys) SetKeyDown(k, down);
    return true;
}

bool TScriptedUser::LoadScript(const std::string& linuxPath, std::string* error) {
    // Read in binary so the bytes reach the UTF-8 parser unchanged; an unreadable file reports its
    // path.
    std::ifstream in(linuxPath, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + linuxPath;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadScriptText(ss.str(), error);
}

}  // namespace owl

// ---- the Windows calls the scripted user answers -------------------------------------------

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    // Null text becomes an empty string and a null caption becomes a fixed default caption before
    // the scripted user sees them.
    return owl::ScriptedUser().OnMessageBox(owner, text ? text : "", caption ? caption : "エラー", flags);
}

namespace {
// Reset at the start of each file dialog and read back by CommDlgExtendedError.
DWORD g_commdlg_error = 0;

// A path the dialog refuses to return while OFN_NOREADONLYRETURN is set.
bool ReadOnlyPlace(const std::string& path) {
    const DWORD attributes = ::GetFileAttributes(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return true;
    return win::QueryDrive(path).write_protected;
}

BOOL FileDialog(OPENFILENAME* ofn, bool save) {
    g_commdlg_error = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    std::string path;
    const std::string title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    const std::string initial = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    if (!owl::ScriptedUser().OnFileDialog(save, path, ofn->hwndOwner, title, initial)) return FALSE;
    // While the flag is set, a read-only file or write-protected drive shows a warning box and
    // asks the script again. Each ask uses up another file expectation, so the loop ends with
    // FALSE once the script has no more.
    while ((ofn->Flags & OFN_NOREADONLYRETURN) && ReadOnlyPlace(path)) {
        const std::string text = path + "\nこのファイルは読み取り専用です。\n別の名前を使用してください。";
        ::MessageBox(ofn->hwndOwner, text.c_str(), save ? "名前を付けて保存" : "ファイルを開く",
                     MB_OK | MB_ICONEXCLAMATION);
        if (!owl::ScriptedUser().OnFileDialog(save, path, ofn->hwndOwner, title, initial)) return FALSE;
    }
    // A path that does not fit is refused, never cut.
    if (path.size() + 1 > ofn->nMaxFile) {
        g_commdlg_error = FNERR_BUFFERTOOSMALL;
        if (ofn->nMaxFile >= 2) {
            // The buffer is too small, so its first two bytes receive the needed length including
            // the terminator, capped at 0xFFFF.
            const uint16_t need = static_cast<uint16_t>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const size_t slash = sjis::ReverseFind(path, '\\');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    ofn->nFileOffset = static_cast<WORD>(name);
    const size_t dot = sjis::ReverseFind(path, '.');
    // Offsets into lpstrFile. Example: "C:\A\B.TXT" gives a file offset of 5 and an extension
    // offset of 7. With no dot in the file-name part, the extension offset points at the
    // terminating NUL.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= name ? dot + 1 : path.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // The file title is the name after the last backslash, shortened by sjis::Cut to fit
        // nMaxFileTitle including its terminator.
        const std::string title = sjis::Cut(path.substr(name), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    return TRUE;
}

struct PidlPath {
    std::string path;
};
}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return FileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return FileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return g_commdlg_error; }

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* bi) {
    std::string path;
    if (!bi || !owl::ScriptedUser().OnFolderDialog(path, bi->hwndOwner, bi->lpszTitle ? bi->lpszTitle : ""))
        return nullptr;
    if (bi->pszDisplayName) {
        const size_t slash = sjis::ReverseFind(path, '\\');
        // The display name is the last path element, shortened to fit MAX_PATH bytes including the
        // terminator.
        const std::string name = sjis::Cut(slash == std::string::npos ? path : path.substr(slash + 1), MAX_PATH - 1);
        std::memcpy(bi->pszDisplayName, name.c_str(), name.size() + 1);
    }
    // The returned item list is really a heap PidlPath; SHGetPathFromIDList reads it and
    // CoTaskMemFree deletes it.
    return reinterpret_cast<LPITEMIDLIST>(new PidlPath{path});
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR path) {
    if (!pidl || !path) return FALSE;
    const auto* p = reinterpret_cast<const PidlPath*>(pidl);
    // A path that would not fit in MAX_PATH bytes with its terminator is refused rather than cut.
    if (p->path.size() >= MAX_PATH) return FALSE;
    std::memcpy(path, p->path.c_str(), p->path.size() + 1);
    return TRUE;
}

void CoTaskMemFree(void* p) { delete static_cast<PidlPath*>(p); }
