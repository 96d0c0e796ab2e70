// Stand-in of the online-application program's API: every query answers the
// result scripted for it (0 when none is), so tests choose whether a folder is
// held by the form checker, signed or under online application.
#include "record.h"

using filing::Answer;
using filing::Num;

extern "C" void OnlineApi_CoInitialize() { Answer("OnlineApi_CoInitialize", {}, 0); }
extern "C" void OnlineApi_CoUninitialize() { Answer("OnlineApi_CoUninitialize", {}, 0); }
extern "C" int OnlineApi_IsFormChecker(const char* folder, int flag) {
    return Answer("OnlineApi_IsFormChecker", {folder ? folder : "(null)", Num(flag)}, 0);
}
extern "C" int OnlineApi_IsSigned(const char* folder) {
    return Answer("OnlineApi_IsSigned", {folder ? folder : "(null)"}, 0);
}
extern "C" int OnlineApi_IsOnline(const char* folder) {
    return Answer("OnlineApi_IsOnline", {folder ? folder : "(null)"}, 0);
}
// The folder of the legal bureaus' application-writing support software:
// 1 and the folder (C:\KARVO\SUPPORT) when the script answers 1, else the
// scripted result and an empty folder.
extern "C" int OnlineApi_SearchSupportExePath(char* folder) {
    const int result = Answer("OnlineApi_SearchSupportExePath", {}, 0);
    filing::Fill(folder, result == 1 ? "C:\\KARVO\\SUPPORT" : "");
    return result;
}
