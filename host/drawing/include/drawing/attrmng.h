// The pattern-attribute manager AttrMng of the survey drawings: maps a survey
// record's attribute number to a classification number. Its table is the INI
// file "ATTRMNG.INI" of host folder 13, section [PATTR], one key a line:
// <attribute number>=<classification number>.
#pragma once
#include <map>

class AttrMng {
public:
    // The two names and the capacity are the host's; the table is read at once.
    AttrMng(const char* name1, const char* name2, int capacity);
    // The classification number of an attribute number; -1 when the table has
    // no entry for it.
    int D_GetPattrNo(int attr) const;
    // Adds or replaces an entry in the stored table (for the host and tests).
    static bool Store(int attr, int classification);

private:
    std::map<int, int> table_;
};
