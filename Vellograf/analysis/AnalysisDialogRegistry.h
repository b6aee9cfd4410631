#pragma once
// Which analysis window each analysis kind opens. The main frame's analysis
// commands ask the registry for a new window of the command's kind (and say
// "not available" when none is registered); the window is built once per kind
// and bound to the document again on every command.
//
// Each analysis window registers its factory in RegisterBuiltInAnalysisDialogs
// (AnalysisDialogs.cpp); tests may register their own.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <map>

class CCalculationsDialogBase;
class wxWindow;

class CAnalysisDialogRegistry
{
public:
    // A new window of the kind, child of `parent`, with the window id, title,
    // size (before the user-interface scale) and style the frame gives;
    // metabolicType is read by the metabolic kinds only.
    using Factory = std::function<CCalculationsDialogBase*(wxWindow* parent, int id, const wxString& title,
                                                           const wxSize& size, long style, int metabolicType)>;

    // The program's registry, holding the built-in windows.
    static CAnalysisDialogRegistry& Instance();

    // Replaces what the kind had.
    void Register(int kind, Factory factory);
    // A window made by its full constructor at the default position.
    template <class TDialog>
    void Register(int kind)
    {
        Register(kind, [](wxWindow* parent, int id, const wxString& title, const wxSize& size, long style,
                          int) -> CCalculationsDialogBase* {
            return new TDialog(parent, id, title, wxDefaultPosition, size, style);
        });
    }
    void Unregister(int kind);
    bool Has(int kind) const;
    // The kind's factory; empty when it has none (tests keep it to put it back).
    Factory Get(int kind) const;
    // Null when the kind has no window.
    CCalculationsDialogBase* Create(int kind, wxWindow* parent, int id, const wxString& title, const wxSize& size,
                                    long style, int metabolicType) const;

private:
    std::map<int, Factory> m_factories;
};

// Fills the registry with every analysis window the program has.
void RegisterBuiltInAnalysisDialogs(CAnalysisDialogRegistry& registry);
