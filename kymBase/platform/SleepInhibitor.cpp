#include "platform/SleepInhibitor.h"

#include "foundation/DiagnosticLog.h"

#include <wx/log.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The few GIO entry points the inhibitor needs, looked up in the library the
// process already has loaded (or loads now). Opaque GLib objects are plain
// pointers here; GError's public layout is domain, code, message.
struct GioError
{
    uint32_t domain;
    int code;
    char* message;
};

using BusGetSync = void* (*)(int busType, void* cancellable, GioError** error);
using VariantNew = void* (*)(const char* format, ...);
using VariantGet = void (*)(void* variant, const char* format, ...);
using VariantUnref = void (*)(void* variant);
using CallWithFdListSync = void* (*)(void* connection, const char* busName, const char* objectPath,
                                     const char* interfaceName, const char* methodName, void* parameters,
                                     const void* replyType, int flags, int timeoutMs, void* fdList,
                                     void** outFdList, void* cancellable, GioError** error);
using FdListGet = int (*)(void* list, int index, GioError** error);
using ObjectUnref = void (*)(void* object);
using ErrorFree = void (*)(GioError* error);

constexpr const char* GIO_LIBRARY_NAME = "libgio-2.0.so.0";
constexpr int BUS_TYPE_SYSTEM = 1;
constexpr int CALL_FLAGS_NONE = 0;
// A bus that does not answer must not hold up the start of a recording for long.
constexpr int CALL_TIMEOUT_MS = 2000;

struct GioFunctions
{
    BusGetSync busGetSync = nullptr;
    VariantNew variantNew = nullptr;
    VariantGet variantGet = nullptr;
    VariantUnref variantUnref = nullptr;
    CallWithFdListSync call = nullptr;
    FdListGet fdListGet = nullptr;
    ObjectUnref objectUnref = nullptr;
    ErrorFree errorFree = nullptr;
    bool ok = false;
};

template <typename T>
bool LookUp(void* library, const char* name, T& function)
{
    function = reinterpret_cast<T>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once and kept: GIO stays in the process as long as GTK does anyway.
const GioFunctions& Gio()
{
    static const GioFunctions functions = [] {
        GioFunctions f;
        void* library = dlopen(GIO_LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return f;
        f.ok = LookUp(library, "g_bus_get_sync", f.busGetSync) && LookUp(library, "g_variant_new", f.variantNew) &&
               LookUp(library, "g_variant_get", f.variantGet) &&
               LookUp(library, "g_variant_unref", f.variantUnref) &&
               LookUp(library, "g_dbus_connection_call_with_unix_fd_list_sync", f.call) &&
               LookUp(library, "g_unix_fd_list_get", f.fdListGet) &&
               LookUp(library, "g_object_unref", f.objectUnref) && LookUp(library, "g_error_free", f.errorFree);
        return f;
    }();
    return functions;
}

// The error's text, and the error freed.
wxString TakeErrorText(const GioFunctions& gio, GioError* error, const wxString& fallback)
{
    if (!error)
        return fallback;
    wxString text = error->message ? wxString::FromUTF8(error->message) : fallback;
    gio.errorFree(error);
    return text;
}

} // namespace

CSleepInhibitor::CSleepInhibitor() = default;

CSleepInhibitor::~CSleepInhibitor()
{
    Release();
}

bool CSleepInhibitor::Acquire(const wxString& why)
{
    if (m_fd >= 0)
        return true;
    wxString problem;
    const wxString who = wxS("Vellograf");
    const int fd = m_take ? m_take(who, why, problem) : TakeLogindInhibitor(who, why, problem);
    if (fd >= 0)
    {
        m_fd = fd;
        m_last_problem.clear();
        return true;
    }
    m_last_problem = problem.empty() ? wxString(wxS("no inhibitor")) : problem;
    // Said once, on the status line: the recording goes on, and a box that
    // waits for a click in the middle of a start helps nobody.
    if (!m_reported)
    {
        m_reported = true;
        wxLogStatus(wxS("The machine may sleep during recordings: %s"), m_last_problem);
        WriteDiagnosticLog(wxS("The machine may sleep during recordings: ") + m_last_problem + wxS("\n"));
    }
    return false;
}

void CSleepInhibitor::Release()
{
    if (m_fd < 0)
        return;
    close(m_fd);
    m_fd = -1;
}

int CSleepInhibitor::TakeLogindInhibitor(const wxString& who, const wxString& why, wxString& problem)
{
    const GioFunctions& gio = Gio();
    if (!gio.ok)
    {
        problem = wxString::Format(wxS("%s not available"), GIO_LIBRARY_NAME);
        return -1;
    }
    GioError* error = nullptr;
    void* connection = gio.busGetSync(BUS_TYPE_SYSTEM, nullptr, &error);
    if (!connection)
    {
        problem = TakeErrorText(gio, error, wxS("no system bus"));
        return -1;
    }
    const wxScopedCharBuffer whoUtf8 = who.utf8_str();
    const wxScopedCharBuffer whyUtf8 = why.utf8_str();
    // The floating parameters are consumed by the call; a reply type string is
    // a valid GVariantType, and a reply of any other type comes back as an error.
    void* parameters = gio.variantNew("(ssss)", "sleep:idle", whoUtf8.data(), whyUtf8.data(), "block");
    void* fdList = nullptr;
    void* reply = gio.call(connection, "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "Inhibit", parameters, "(h)", CALL_FLAGS_NONE,
                           CALL_TIMEOUT_MS, nullptr, &fdList, nullptr, &error);
    gio.objectUnref(connection);
    if (!reply)
    {
        problem = TakeErrorText(gio, error, wxS("logind refused the inhibitor"));
        return -1;
    }
    int32_t handle = -1;
    gio.variantGet(reply, "(h)", &handle);
    gio.variantUnref(reply);
    int fd = -1;
    if (fdList)
    {
        // A duplicate that outlives the list, which closes its own copies.
        fd = gio.fdListGet(fdList, handle, &error);
        gio.objectUnref(fdList);
    }
    if (fd < 0)
    {
        problem = TakeErrorText(gio, error, wxS("logind sent no inhibitor descriptor"));
        return -1;
    }
    return fd;
}
