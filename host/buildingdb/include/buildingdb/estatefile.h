// The real-estate number file stand-in ("estate.txt" of the open binder's
// folder: lines "kind<TAB>record<TAB>number"), searched as the registration
// writers do, and MKFOOTTIBANZS, the binder data's address rewriter.
#pragma once

#include <map>
#include <string>

#include "win/types.h"

extern "C" {
// A search over the records of a kind; 0 when the file has none.
long FUDOFINDSTART(int kind);
// Copies the number of a record into buf (256 bytes); 0 when it has none.
int FUDOFINDID(long handle, int record, char* buf);
// Ends a search; harmless for handle 0.
void FUDOFINDEND(long handle);
// Deletes the numbers of `count` records (land-number handles) of a kind;
// every other line of the file is kept as it is. 1 when done (also when
// none was there), 0 when the file could not be read or written back.
int FUDODELETE(int kind, const DWORD* handles, int count);
// Rewrites an address in place into its registry form. The stand-in keeps
// the text as it is.
void MKFOOTTIBANZS(char* address, int mode);
}

namespace estatefile {
// Writes the file of a binder folder (Windows form): numbers by (kind, record).
bool Write(const std::string& binderFolder, const std::map<std::pair<int, int>, std::string>& numbers);
}  // namespace estatefile
