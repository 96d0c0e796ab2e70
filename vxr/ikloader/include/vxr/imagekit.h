// The imaging-kit loader of the exchange-file library, shared with the image
// information library: each library that links it holds its own copy of the
// kit's entry points, loaded around each run and freed after it.
#pragma once
#include "imagekit/ikfileinfo.h"

// The kit's file-type query (null while the kit, or this entry, is not loaded).
extern IKFileTypeFn IKFileType;
// Loads "IK6COM" and "IK6FILE" by name from the module folder and looks up
// their entry points; a missing library or entry leaves its pointers null.
void LoadImageKit();
// Frees whichever of the two libraries is loaded and clears every entry point.
void FreeImageKit();
// The looked-up entry point of a name of the kit (nullptr when missing).
void* ImageKitEntry(const char* name);
