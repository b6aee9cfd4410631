#include "platform/FtdiLibrary.h"

#include <dlfcn.h>

std::atomic<bool> g_ftdi_available{false};
const char* const FTDI_LIBRARY_NAME = "libftd2xx.so";

namespace {
// The usable library stays loaded for the rest of the process.
void* g_ftdi_handle = nullptr;
}

wxString ProbeFtdiLibrary(const char* library_name)
{
    void* handle = ::dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return wxString::FromUTF8(library_name) + wxT(" not found\n");
    if (!::dlsym(handle, "FT_Open"))
    {
        ::dlclose(handle);
        return wxString::FromUTF8(library_name) + wxT(" missing FT_Open\n");
    }
    if (g_ftdi_handle && g_ftdi_handle != handle)
        ::dlclose(g_ftdi_handle);
    g_ftdi_handle = handle;
    g_ftdi_available.store(true, std::memory_order_release);
    return wxString();
}
