// The global atoms a note holds around outside work ("HANKAKU_SLEEP" around
// calculations, printing and sibling programs, "RTMANFROMKARVO" while the
// registration manager runs from a document list): a scope adds its atom
// (after deleting an existing reference) and deletes one reference when it
// ends, also when the work in between throws.
#pragma once

class TAtomScope {
public:
    explicit TAtomScope(const char* name);
    ~TAtomScope();
    TAtomScope(const TAtomScope&) = delete;
    TAtomScope& operator=(const TAtomScope&) = delete;

private:
    const char* name_;
};

// Deletes one reference of a global atom when it exists.
void DeleteAtomOnce(const char* name);
