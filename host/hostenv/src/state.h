// The one host-environment state of a process and the call recorder shared by
// the host functions and XS_KarvoData. Internal to hostenv.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostenv/control.h"

namespace hostenv::detail {

struct State {
    std::string binder_folder;
    TBCooNs* binder_data = nullptr;
    ZRDB* building_db = nullptr;
    HWND main_window = nullptr;
    owl::TPrinter* printer = nullptr;
    std::function<int(int)> save_hook;
    std::map<std::string, int> results;
    std::optional<int> sel_part_count;
    std::vector<Call> calls;
    Selection selection;
    StatusLine status;
};

State& S();

// Records one call; arguments are formatted by the helpers below.
void Record(const char* name, std::vector<std::string> args);
std::string Text(const char* s);  // "(null)" for a null pointer, else the bytes
std::string Num(long long v);
std::string Ptr(const void* p);  // "0" for null, else hex
std::string List(const DWORD* values, int count);

// The scripted result of a call, or `fallback`.
int ResultOr(const char* call, int fallback);

}  // namespace hostenv::detail
