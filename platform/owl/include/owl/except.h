// The GUI class library's exceptions: TXBase and TXOwl carry a message;
// TXGdi (a GDI object could not be made), TXInvalidModule (a module would not
// load) and TXWindow (a window would not be created) name the failure.
#pragma once
#include <stdexcept>
#include <string>

namespace owl {

class TXBase : public std::runtime_error {
public:
    explicit TXBase(const std::string& msg) : std::runtime_error(msg) {}
    std::string why() const { return what(); }
};

class TXOwl : public TXBase {
public:
    explicit TXOwl(const std::string& msg, unsigned resId = 0) : TXBase(msg), resId_(resId) {}
    unsigned GetErrorCode() const { return resId_; }

private:
    unsigned resId_;
};

class TXGdi : public TXOwl {
public:
    explicit TXGdi(const std::string& what = "GDI failure", void* handle = nullptr)
        : TXOwl(what), handle_(handle) {}
    void* GetHandle() const { return handle_; }

private:
    void* handle_;
};

class TXInvalidModule : public TXOwl {
public:
    explicit TXInvalidModule(const std::string& name = {}) : TXOwl("invalid module: " + name), name_(name) {}
    const std::string& ModuleName() const { return name_; }

private:
    std::string name_;
};

class TXWindow : public TXOwl {
public:
    explicit TXWindow(const std::string& what = "window creation failure") : TXOwl(what) {}
};

}  // namespace owl
