/*
 * Catches what GTK and GDK log while a watch lives, and finds windows that hold less room than
 * their least size. The toolkit's functions are looked up once in the running process, and the
 * installed writer then sees each structured log message, records the matching ones in the current
 * watch and passes all of them on. Watch and writer meet in one shared record behind a mutex,
 * because messages can come from other threads. The same walk over the window tree serves the
 * writer, during layout, and tests that ask after drawing.
 */
#include "support/GtkMessages.h"

#include "wx/ToolkitLeastSize.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace
{
// GLib's log field and the values of its enumerations used here (GLib 2.50 on).
struct SLogField
{
    const char* key;
    const void* value;
    // Negative when the value is a text ended by a zero byte, otherwise its length in bytes.
    ssize_t length;
};
constexpr int LEVEL_CRITICAL = 1 << 3;
constexpr int LEVEL_WARNING = 1 << 4;
constexpr int WRITER_HANDLED = 1;
constexpr int CONNECT_AFTER = 1 << 0;

using Writer = int (*)(int level, const SLogField* fields, size_t count, void* data);

// A pointer stays null where the process has no such function, so users test the ones they need
// before calling.
struct SApi
{
    void (*set_writer)(Writer writer, void* data, void (*free_data)(void*)) = nullptr;
    Writer default_writer = nullptr;
    unsigned long (*signal_connect)(void* instance, const char* signal, void* handler, void* data,
                                    void (*destroy)(void*, void*), int flags) = nullptr;
    void (*signal_disconnect)(void* instance, unsigned long id) = nullptr;
    int (*widget_get_allocated_width)(void* widget) = nullptr;
    int (*widget_get_allocated_height)(void* widget) = nullptr;
};

template <class F> void Find(F& function, const char* name)
{
    // Searches the libraries already loaded into the process and gives null for an unknown name.
    function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const SApi& Api()
{
    // Filled on the first call and constant afterwards; the language makes this initialisation
    // safe when several threads arrive together.
    static const SApi api = [] {
        SApi a;
        Find(a.set_writer, "g_log_set_writer_func");
        Find(a.default_writer, "g_log_writer_default");
        Find(a.signal_connect, "g_signal_connect_data");
        Find(a.signal_disconnect, "g_signal_handler_disconnect");
        Find(a.widget_get_allocated_width, "gtk_widget_get_allocated_width");
        Find(a.widget_get_allocated_height, "gtk_widget_get_allocated_height");
        return a;
    }();
    return api;
}

// GTK may log from any thread.
std::mutex g_watch_mutex;
struct SWatched
{
    std::vector<wxString> messages;
    std::vector<wxString> squeezed;
};
// Null while no watch lives, which tells the writer to record nothing. Read and changed only under
// g_watch_mutex.
SWatched* g_watched = nullptr;
bool g_installed = false;
bool g_inspecting = false;   // GUI thread only

void CollectSqueezed(wxWindow& window, std::vector<wxString>& squeezed, bool hidden_too);

wxString FieldText(const SLogField& field)
{
    const char* text = static_cast<const char*>(field.value);
    if (text == nullptr)
        return wxString();
    return field.length < 0 ? wxString::FromUTF8(text) : wxString::FromUTF8(text, static_cast<size_t>(field.length));
}

// The level is a set of bits, so it is tested with a mask rather than compared. Domain and text
// are picked out by key, as the fields may come in any order, and a missing one stays empty.
int WriteMessage(int level, const SLogField* fields, size_t count, void* data)
{
    if ((level & (LEVEL_CRITICAL | LEVEL_WARNING)) != 0)
    {
        wxString domain, message;
        for (size_t i = 0; i < count; ++i)
        {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = FieldText(fields[i]);
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                message = FieldText(fields[i]);
        }
        if (domain == wxS("Gtk") || domain == wxS("Gdk"))
        {
            std::lock_guard<std::mutex> lock(g_watch_mutex);
            if (g_watched)
            {
                g_watched->messages.push_back(
                    domain + ((level & LEVEL_CRITICAL) != 0 ? wxS("-CRITICAL: ") : wxS("-WARNING: ")) + message);
                // Which window it is is seen only now: later layouts may give
                // it its room. GTK complains while it gives a widget its size,
                // which that widget already holds (hidden windows included).
                if (wxThread::IsMain() && !g_inspecting && Api().widget_get_allocated_width &&
                    Api().widget_get_allocated_height)
                {
                    g_inspecting = true;
                    std::vector<wxString> squeezed;
                    for (wxWindow* top : wxTopLevelWindows)
                        if (top->IsShown())
                            CollectSqueezed(*top, squeezed, true);
                    // The part of the message before its first colon is put in front of each
                    // window, so a report can be matched to its complaint: "a: b" gives "a: " and
                    // the description. A message without a colon is used whole.
                    for (const wxString& text : squeezed)
                        g_watched->squeezed.push_back(message.BeforeFirst(':') + wxS(": ") + text);
                    g_inspecting = false;
                }
            }
        }
    }
    // Every message still goes where it went before.
    return Api().default_writer ? Api().default_writer(level, fields, count, data) : WRITER_HANDLED;
}

// Counts into the integer that WaitUntilDrawn passes as data. Returning 0 tells GTK the event is
// not consumed, so drawing goes on as usual.
int CountDraw(void*, void*, void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}

wxString Describe(wxWindow& window)
{
    const wxSize least = ToolkitLeastSize(&window);
    const wxSize size = window.GetSize();
    wxWindow* parent = window.GetParent();
    return wxString::Format(wxS("%s%s '%s' #%d (%s) in %s #%d: %dx%d, least %dx%d"),
                            window.IsShown() ? wxS("") : wxS("hidden "), window.GetClassInfo()->GetClassName(),
                            window.GetName(), window.GetId(), window.GetLabel().Left(30),
                            parent ? parent->GetClassInfo()->GetClassName() : wxS("-"), parent ? parent->GetId() : 0,
                            size.x, size.y, least.x, least.y);
}

// Walks the tree depth first, adding to the list the caller passes. Top-level children are left
// out, as they are laid out on their own and the writer visits the shown ones itself. With
// hidden_too set, the caller must first have checked that both allocation functions were found.
void CollectSqueezed(wxWindow& window, std::vector<wxString>& squeezed, bool hidden_too)
{
    // While GTK sizes a window (hidden_too) the room it has is its widget's
    // allocation; once drawn, the size the window's sizer gave it.
    if ((hidden_too || window.IsShown()) && window.GetHandle() != nullptr)
    {
        const wxSize least = ToolkitLeastSize(&window);
        wxSize size = window.GetSize();
        if (hidden_too)
            size = wxSize(Api().widget_get_allocated_width(window.GetHandle()),
                          Api().widget_get_allocated_height(window.GetHandle()));
        // 1 by 1: not sized by GTK yet.
        if ((size.x < least.x || size.y < least.y) && (size.x > 1 || size.y > 1))
            squeezed.push_back(Describe(window) + wxString::Format(wxS(", given %dx%d"), size.x, size.y));
    }
    for (wxWindow* child : window.GetChildren())
        if ((hidden_too || child->IsShown()) && !child->IsTopLevel())
            CollectSqueezed(*child, squeezed, hidden_too);
}
} // namespace

void InstallGtkMessageWriter()
{
    const SApi& api = Api();
    // Does nothing on a second call, because GLib accepts a writer only once per process. Without
    // the default writer there would be nowhere to pass messages on to, so none is installed.
    if (g_installed || !api.set_writer || !api.default_writer)
        return;
    api.set_writer(&WriteMessage, nullptr, nullptr);
    g_installed = true;
}

CGtkMessageWatch::CGtkMessageWatch()
{
    std::lock_guard<std::mutex> lock(g_watch_mutex);
    g_watched = new SWatched;
}

std::vector<wxString> CGtkMessageWatch::Squeezed() const
{
    std::lock_guard<std::mutex> lock(g_watch_mutex);
    return g_watched ? g_watched->squeezed : std::vector<wxString>();
}

CGtkMessageWatch::~CGtkMessageWatch()
{
    // The lock makes a writer that is still adding to the record finish before it is deleted;
    // later messages find null.
    std::lock_guard<std::mutex> lock(g_watch_mutex);
    delete g_watched;
    g_watched = nullptr;
}

bool CGtkMessageWatch::IsAvailable()
{
    return g_installed;
}

// Returns a copy made under the lock, so the caller can read it while further messages arrive.
std::vector<wxString> CGtkMessageWatch::Messages() const
{
    std::lock_guard<std::mutex> lock(g_watch_mutex);
    return g_watched ? g_watched->messages : std::vector<wxString>();
}

// Returns false at once, without handling events, when the top-level window has no native widget
// yet or the signal functions were not found. The count belongs to the whole top-level window,
// even if a child was passed.
bool WaitUntilDrawn(wxWindow& window, int draws, std::chrono::seconds limit)
{
    const SApi& api = Api();
    wxWindow* top = wxGetTopLevelParent(&window);
    if (!top || !top->GetHandle() || !api.signal_connect || !api.signal_disconnect)
        return false;
    int drawn = 0;
    // The handler gets the address of the local counter, so it must be disconnected before this
    // function returns.
    const unsigned long id = api.signal_connect(top->GetHandle(), "draw", reinterpret_cast<void*>(&CountDraw),
                                                &drawn, nullptr, CONNECT_AFTER);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (drawn < draws && std::chrono::steady_clock::now() < end)
    {
        wxTheApp->Yield(true);
        if (drawn < draws)
            wxMilliSleep(5);
    }
    // What the drawing and the layout before it left to do (size events, idle layouts).
    for (int i = 0; i < 10; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
    }
    api.signal_disconnect(top->GetHandle(), id);
    return drawn >= draws;
}

std::vector<wxString> SqueezedWindows(wxWindow& window)
{
    std::vector<wxString> squeezed;
    // Passing false skips hidden windows with all they contain and compares the sizes wxWidgets
    // reports, not GTK's allocations.
    CollectSqueezed(window, squeezed, false);
    return squeezed;
}
