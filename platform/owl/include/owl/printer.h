// The GUI class library's printer object: the printer device a program
// prints on. Printer classes of the host's libraries derive from it; what a
// print run draws goes through a printer DC (gdi).
#pragma once
#include <string>

namespace owl {

class TPrinter {
public:
    explicit TPrinter(std::string device = "KARVO Printer") : device_(std::move(device)) {}
    virtual ~TPrinter() = default;
    const std::string& GetDevice() const { return device_; }

private:
    std::string device_;
};

}  // namespace owl
