// The scripted user: answers message boxes, modal dialogs, file and folder
// dialogs, pop-up menus and print dialogs for tests and for the host program,
// and records every message box and file or folder dialog. Without a matching
// expectation nothing blocks: the default button, a cancelled file dialog, a
// line on stderr.

// Script files (LoadScript) hold one expected interaction a line, in UTF-8;
// fields are separated by " | ", blank lines and lines starting with '#' are
// ignored, and any line may end with a field "times=N" (0: any number):
//   msgbox | answer=YES | caption=確認 | text=削除しますか
//       answer: OK CANCEL ABORT RETRY IGNORE YES NO or a number; caption
//       matches the whole caption, text any part of the text (both optional)
//   dialog | OUTDLGT_FIRST | set 101=abc | check 102 | uncheck 103 | select 104=2
//          | selecttext 105=東京 | items 106=0,2 | focus 101 | png /tmp/d.png | press 1
//       steps run in order inside the dialog's modal run (a modeless dialog:
//       while the program waits for cursor input); the template name
//       matches ignoring ASCII case; png writes the dialog's picture at that
//       moment to a Linux path
//   file | C:\DATA\A.CSV          (or: file | cancel)
//   folder | C:\OUT               (or: folder | cancel)
//   menu | 1004                   (0: dismiss the pop-up menu)
//   print | ok                    (or: print | cancel)
//   key | SHIFT=down              (SHIFT, CONTROL, LBUTTON or a number; down/up)
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "win/user.h"

namespace owl {

class TDialog;

struct MessageBoxRecord {
    HWND owner;
    std::string text;     // CP932
    std::string caption;  // CP932
    UINT flags;
    int answer;
    bool scripted;  // answered by an expectation (false: default button)
};

// A file or folder dialog as the program opened it: who owns it, its title
// and the folder it starts in (CP932; empty when the program gave none).
struct FileDialogRecord {
    enum Kind { Open, Save, Folder } kind;
    HWND owner;
    std::string title;
    std::string initial;
};

// One action inside a dialog; build them with the functions below.
struct DialogStep {
    enum Kind { SetText, Check, Select, SelectText, SelectItems, Focus, Press, Custom } kind;
    int id = 0;
    std::string text;
    std::vector<int> items;
    std::function<void(TDialog&)> action;
};
DialogStep SetText(int id, const std::string& text);  // edits type; drop-down lists select the text
DialogStep Check(int id, bool checked = true);         // clicks when the state differs
DialogStep Select(int id, int index);                  // list box, combo box or list view item
DialogStep SelectText(int id, const std::string& text);
DialogStep SelectItems(int id, const std::vector<int>& indexes);  // multiple-selection list box
DialogStep Focus(int id);
DialogStep Press(int id);
DialogStep Do(std::function<void(TDialog&)> action);

class TScriptedUser {
public:
    // `times` 0 means any number of times.
    void AnswerMessageBox(int answer, const std::string& caption = {}, const std::string& textPart = {},
                          int times = 1);
    void AnswerDialog(const std::string& templateName, std::vector<DialogStep> steps, int times = 1);
    void AnswerFileDialog(const std::string& path, int times = 1);  // empty: cancel
    void AnswerFolderDialog(const std::string& path, int times = 1);
    void AnswerPopupMenu(int command, int times = 1);
    void AnswerPrintDialog(bool ok, int times = 1);
    void SetKeyDown(int vk, bool down);
    bool IsKeyDown(int vk) const;
    // Reads a script file (Linux path); false with a line-numbered reason.
    bool LoadScript(const std::string& linuxPath, std::string* error = nullptr);
    bool LoadScriptText(const std::string& utf8, std::string* error = nullptr);

    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    const std::vector<FileDialogRecord>& FileDialogs() const { return fileDialogs_; }
    // Interactions no expectation answered, and answers that did not fit.
    const std::vector<std::string>& Unexpected() const { return unexpected_; }
    // Expectations not used up (those with times=0 are never listed).
    std::vector<std::string> Pending() const;
    int Beeps() const { return beeps_; }
    // Forgets every expectation, record and key state.
    void Reset();
    // Whether unanswered interactions are written to standard error (default true).
    void SetEcho(bool echo) { echo_ = echo; }

    // Called by the window layer.
    int OnMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags);
    void OnDialog(TDialog& dialog);
    // A modeless dialog open while the program waits for the user (a cursor
    // input): the steps of a matching expectation run; without one the user
    // leaves it alone. True when steps ran.
    bool OnModelessDialog(TDialog& dialog);
    bool OnFileDialog(bool save, std::string& path, HWND owner = nullptr, const std::string& title = {},
                      const std::string& initial = {});
    bool OnFolderDialog(std::string& path, HWND owner = nullptr, const std::string& title = {},
                        const std::string& initial = {});
    int OnPopupMenu(HMENU menu);
    bool OnPrintDialog();
    void OnBeep() { ++beeps_; }
    // Records an interaction that did not go as scripted (a step that failed).
    void NoteUnexpected(const std::string& utf8_line) { Note(utf8_line, true); }

private:
    struct Expectation {
        enum Kind { Box, Dialog, File, Folder, Menu, Print } kind;
        int answer = 0;
        std::string caption, text, name;
        std::vector<DialogStep> steps;
        int times = 1;
        int used = 0;
    };
    Expectation* Take(Expectation::Kind kind, const std::function<bool(const Expectation&)>& match);
    void Note(const std::string& utf8_line, bool unexpected);
    void RunSteps(TDialog& dialog, const std::vector<DialogStep>& steps);

    std::vector<Expectation> expectations_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<FileDialogRecord> fileDialogs_;
    std::vector<std::string> unexpected_;
    std::vector<int> keys_down_;
    int beeps_ = 0;
    bool echo_ = true;
};

TScriptedUser& ScriptedUser();

// While the program waits for input elsewhere, the scripted user may work in
// the modeless dialogs that are open and shown (oldest first).
void ActInModelessDialogs();

}  // namespace owl
