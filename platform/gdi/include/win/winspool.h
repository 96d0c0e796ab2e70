// Printers of the stand-in print spooler: the printer table of the host root
// ("printers.ini"), printer device modes (DEVMODE) with DocumentProperties,
// and the platform version switch that printer drivers look at.
//
// printers.ini: one section per printer, in enumeration order:
//   [Acrobat Distiller]
//   driver=AdobePS Acrobat Distiller
//   port=C:\*.pdf
//   ; optional: the driver's device mode and a failure switch
//   specversion=0x400  driverversion=0x500  driverextra=1260  quality=600
//   extra876=1         (byte 876 of the block, among the driver-private bytes)
//   fail=size | out | merge   (that DocumentProperties call fails)
#pragma once
#include "win/gdi.h"
#include "win/types.h"

constexpr int CCHDEVICENAME = 32, CCHFORMNAME = 32;

// The printer device mode (the ANSI layout); the driver's private bytes follow
// the dmSize public bytes.
struct DEVMODE {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;  // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
using LPDEVMODE = DEVMODE*;

constexpr DWORD DM_ORIENTATION = 0x1, DM_PAPERSIZE = 0x2, DM_PAPERLENGTH = 0x4, DM_PAPERWIDTH = 0x8,
                DM_PRINTQUALITY = 0x400, DM_COLOR = 0x800;
constexpr short DMPAPER_A4 = 9, DMPAPER_USER = 256, DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2;
constexpr short DMRES_HIGH = -4;
// DocumentProperties modes.
constexpr DWORD DM_OUT_BUFFER = 2, DM_IN_PROMPT = 4, DM_IN_BUFFER = 8;

// EndDoc of a printer whose output file could not be written.
constexpr int SP_ERROR = -1;

constexpr DWORD PRINTER_ENUM_LOCAL = 2;
struct PRINTER_INFO_2 {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    DEVMODE* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes, Priority, DefaultPriority, StartTime, UntilTime, Status, cJobs, AveragePPM;
};

// Level 2 only. With a buffer too small (or none) it fails with
// ERROR_INSUFFICIENT_BUFFER and sets `needed`; the texts live in the buffer.
BOOL EnumPrinters(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed,
                  DWORD* returned);
BOOL OpenPrinter(LPSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// Mode 0: the size of the printer's device mode (public + private bytes);
// DM_OUT_BUFFER: the driver's current mode into `out`; DM_IN_BUFFER too: the
// fields `in` marks are merged and checked. IDOK (1) or a negative value.
LONG DocumentProperties(HWND window, HANDLE printer, LPSTR device, DEVMODE* out, DEVMODE* in, DWORD mode);

constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
// NT 5.1 unless karvo.cfg [system] platform=windows (the 9x family).
BOOL GetVersionEx(OSVERSIONINFO* info);
