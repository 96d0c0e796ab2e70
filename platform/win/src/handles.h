// The handle table behind HANDLE values of this layer: files, find searches,
// mutexes, processes. Each kind registers an object whose destructor releases
// it, so CloseHandle closes any kind through one table. Internal to platform/win.
#pragma once
#include <memory>

#include "win/types.h"

namespace win::handles {

enum class Kind { File, Find, Mutex, Process, Other };

// Base of every object behind a handle; the destructor is its close function.
class Object {
public:
    explicit Object(Kind kind) : kind_(kind) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Stores the object and returns its handle: never NULL or INVALID_HANDLE_VALUE,
// never reused within a process, so a stale handle is reported as invalid.
HANDLE Register(std::unique_ptr<Object> object);

// The object behind a handle when it has the kind asked for, else nullptr
// (with ERROR_INVALID_HANDLE). Holding the shared pointer keeps the object
// alive through a concurrent close.
std::shared_ptr<Object> Lookup(HANDLE h, Kind kind);

template <typename T>
std::shared_ptr<T> LookupAs(HANDLE h, Kind kind) {
    return std::static_pointer_cast<T>(Lookup(h, kind));
}

// Removes the handle and destroys its object (any kind). FALSE with
// ERROR_INVALID_HANDLE for an unknown handle.
BOOL Close(HANDLE h);

// Removes the handle only when it has the given kind (FindClose closes finds only).
BOOL CloseKind(HANDLE h, Kind kind);

}  // namespace win::handles
