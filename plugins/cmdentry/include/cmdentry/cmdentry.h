// The entry protocol of the command plug-ins: what CMDENTRY does around the
// command it runs (page lock, function dispatch, message bar, module-wide
// references, command caption). The commands themselves live in each plug-in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmdcursor/cmdinf.h"

#define CMDENTRY_EXPORT extern "C" __attribute__((visibility("default")))

// Entry of a plug-in with one command (function 0): locks the page for every
// function number, runs the command for 0 only; always 1.
int CmdEntrySingle(CMDINF* inf, void (*command)(CMDINF*));

// The references a multi-command plug-in keeps during one call, for host
// callbacks that carry no context of their own.
struct CmdRefs {
    CMDINF* inf = nullptr;
    XPSW* page = nullptr;
    DEM* dem = nullptr;
    DEMDRW* drw = nullptr;
    GCSR* cursor = nullptr;
};

struct CmdFunction {
    uint16_t fn;
    const char* caption;  // becomes the caption of the plug-in's messages
    void (*run)();
};

// Entry of a plug-in with numbered commands. `begin` and `end` (may be null)
// make and destroy the command's working objects around the dispatch.
class TCmdDispatcher {
public:
    explicit TCmdDispatcher(const char* caption) : caption_(caption) {}
    int Enter(CMDINF* inf, const CmdFunction* table, size_t count, void (*begin)() = nullptr,
              void (*end)() = nullptr);
    // A message box under the current caption; the pressed button's id.
    int Message(const char* text, unsigned flags);
    const std::string& Caption() const { return caption_; }
    const CmdRefs& Refs() const { return refs_; }

private:
    std::string caption_;
    CmdRefs refs_;
};
