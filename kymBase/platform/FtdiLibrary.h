#pragma once
// The FTDI D2XX library, loaded at run time under its Linux name when present.
#include <wx/string.h>

#include <atomic>

// True once the library was loaded and exports FT_Open; FTDI features do
// nothing while it is false.
extern std::atomic<bool> g_ftdi_available;

// The library's file name as it is looked up ("libftd2xx.so").
extern const char* const FTDI_LIBRARY_NAME;

// Loads the library (kept loaded when usable) and sets g_ftdi_available.
// Returns the text to report: empty when available, else "<name> not found\n"
// or "<name> missing FT_Open\n". A library name may be given for tests.
wxString ProbeFtdiLibrary(const char* library_name = FTDI_LIBRARY_NAME);
