/*
 * Maps analysis kinds to factories and lets the frame open and bind the matching windows without
 * knowing their classes. Instance fills the one registry on first use, and IAnalysisCommandUi's
 * two functions go through it: the first builds a window, the second hands the document to it.
 */
#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/CalculationsDialogBase.h"
#include "shared/AnalysisCommandUi.h"

CAnalysisDialogRegistry& CAnalysisDialogRegistry::Instance()
{
    // The lambda runs once, on the first call. Registration works on *r, because a call to
    // Instance from inside it would enter this unfinished initialisation again.
    static CAnalysisDialogRegistry* registry = [] {
        auto* r = new CAnalysisDialogRegistry;
        RegisterBuiltInAnalysisDialogs(*r);
        return r;
    }();
    return *registry;
}

void CAnalysisDialogRegistry::Register(int kind, Factory factory)
{
    // An empty factory removes the kind, so the map holds callable factories and Create can call
    // what it finds without a test.
    if (factory)
        m_factories[kind] = std::move(factory);
    else
        m_factories.erase(kind);
}

void CAnalysisDialogRegistry::Unregister(int kind)
{
    m_factories.erase(kind);
}

bool CAnalysisDialogRegistry::Has(int kind) const
{
    return m_factories.count(kind) != 0;
}

CAnalysisDialogRegistry::Factory CAnalysisDialogRegistry::Get(int kind) const
{
    const auto it = m_factories.find(kind);
    return it == m_factories.end() ? Factory() : it->second;
}

CCalculationsDialogBase* CAnalysisDialogRegistry::Create(int kind, wxWindow* parent, int id, const wxString& title,
                                                         const wxSize& size, long style, int metabolicType) const
{
    const auto it = m_factories.find(kind);
    return it == m_factories.end() ? nullptr : it->second(parent, id, title, size, style, metabolicType);
}

// The frame's analysis commands reach the registered windows through here.
wxWindow* IAnalysisCommandUi::CreateAnalysisDialog(wxWindow* parent, int kind, int id, const wxString& title,
                                                   const wxSize& size, long style, int metabolicType)
{
    return CAnalysisDialogRegistry::Instance().Create(kind, parent, id, title, size, style, metabolicType);
}

void IAnalysisCommandUi::BindAnalysisDialog(wxWindow* dialog, int /*kind*/, CVgfDocument& doc)
{
    // A window of another class, or null, fails the cast and stays unbound.
    if (auto* analysis = dynamic_cast<CCalculationsDialogBase*>(dialog))
        analysis->UpdateDialogWithData(&doc);
}
