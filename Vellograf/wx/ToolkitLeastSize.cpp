#include "wx/ToolkitLeastSize.h"

#include <wx/bookctrl.h>
#include <wx/scrolwin.h>
#include <wx/spinctrl.h>

#include <dlfcn.h>

namespace
{
struct SRequisition
{
    int width;
    int height;
};
using PreferredSize = void (*)(void* widget, SRequisition* least, SRequisition* natural);

PreferredSize FindPreferredSize()
{
    // Looked up in the running program, which the toolkit links against GTK 3.
    static const PreferredSize function =
        reinterpret_cast<PreferredSize>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
    return function;
}
} // namespace

wxSize ToolkitLeastSize(const wxWindow* window)
{
    const PreferredSize preferred = FindPreferredSize();
    if (!window || !window->GetHandle() || !preferred)
        return wxDefaultSize;
    SRequisition least{0, 0}, natural{0, 0};
    preferred(window->GetHandle(), &least, &natural);
    return wxSize(least.width, least.height);
}

void KeepToolkitLeastSize(wxWindow* window)
{
    const wxSize least = ToolkitLeastSize(window);
    if (least == wxDefaultSize)
        return;
    // A spin control's best size is the toolkit's guess; GTK's own is final.
    window->InvalidateBestSize();
    // A side left to the best size keeps it unless that is less than GTK's least.
    const wxSize best = window->GetBestSize();
    wxSize min = window->GetMinSize();
    if (min.x >= 0 ? min.x < least.x : best.x < least.x)
        min.x = least.x;
    if (min.y >= 0 ? min.y < least.y : best.y < least.y)
        min.y = least.y;
    window->SetMinSize(min);
}

bool KeepToolkitLeastSizes(wxWindow* root)
{
    bool changed = false;
    for (wxWindow* child : root->GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        if (wxDynamicCast(child, wxSpinCtrl) || wxDynamicCast(child, wxSpinCtrlDouble))
        {
            const wxSize before = child->GetMinSize();
            KeepToolkitLeastSize(child);
            changed = changed || child->GetMinSize() != before;
        }
        changed = KeepToolkitLeastSizes(child) || changed;
    }
    return changed;
}

void LayOutPagesAtBestSize(wxWindow* root)
{
    // From the outside in: a page's size decides what its scrolled windows
    // have to share.
    for (wxWindow* child : root->GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        if (auto* book = wxDynamicCast(child, wxBookCtrlBase))
            for (size_t i = 0; i < book->GetPageCount(); ++i)
            {
                wxWindow* page = book->GetPage(i);
                wxSize size = page->GetSize();
                size.IncTo(page->GetBestSize());
                if (size != page->GetSize())
                    page->SetSize(size);
                page->Layout();
            }
        // The virtual size first, so that the layout gives every control its least size.
        if (dynamic_cast<wxScrollHelper*>(child))
        {
            child->FitInside();
            child->Layout();
        }
        LayOutPagesAtBestSize(child);
    }
}
