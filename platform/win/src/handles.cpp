// The process-wide handle table and CloseHandle. Objects are destroyed outside
// the table's lock, so a close function may itself use the table.
#include "handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "win/winapi.h"

namespace win::handles {
namespace {

std::mutex g_mutex;
std::unordered_map<uintptr_t, std::shared_ptr<Object>> g_table;
// Advanced by 4 under g_mutex on each Register and never rewound, so ids start at 0x100 and a
// closed id is not given out again.
uintptr_t g_next = 0x100;  // multiples of 4, as Windows hands them out

// Removes the entry under the lock and hands its reference to the caller, so the object is
// destroyed after the lock is released; a non-null kind that differs leaves the entry in place and
// yields nullptr.
std::shared_ptr<Object> Take(HANDLE h, const Kind* kind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_table.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_table.end() || (kind && it->second->kind() != *kind)) return nullptr;
    std::shared_ptr<Object> object = std::move(it->second);
    g_table.erase(it);
    return object;
}

}  // namespace

HANDLE Register(std::unique_ptr<Object> object) {
    std::lock_guard<std::mutex> lock(g_mutex);
    uintptr_t id = g_next;
    g_next += 4;
    g_table.emplace(id, std::shared_ptr<Object>(std::move(object)));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<Object> Lookup(HANDLE h, Kind kind) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_table.find(reinterpret_cast<uintptr_t>(h));
        // Returns a copy of the shared pointer, so the object outlives a Close that races with the
        // caller.
        if (it != g_table.end() && it->second->kind() == kind) return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL Close(HANDLE h) {
    std::shared_ptr<Object> object = Take(h, nullptr);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Drops Take's reference without holding g_mutex, so a destructor that calls Register or Close
    // does not deadlock; a pointer still held from Lookup delays destruction until it is released.
    object.reset();
    return TRUE;
}

BOOL CloseKind(HANDLE h, Kind kind) {
    // With the wrong kind the handle stays registered, and the call fails as it does for an
    // unknown handle.
    std::shared_ptr<Object> object = Take(h, &kind);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object.reset();
    return TRUE;
}

}  // namespace win::handles

BOOL CloseHandle(HANDLE h) { return win::handles::Close(h); }
