// The step editors of the macro page: which panel edits which kind.
#include "macros/MacroStepEditors.h"

#include "macros/MacroColorPanel.h"
#include "macros/MacroConditionalPanel.h"
#include "macros/MacroDoutPanel.h"
#include "macros/MacroGeneralPanel.h"
#include "macros/MacroImagePanel.h"
#include "macros/MacroKeyboardPanel.h"
#include "macros/MacroLSLPanel.h"
#include "macros/MacroLoopPanel.h"
#include "macros/MacroMessagePanel.h"
#include "macros/MacroApplicationPanel.h"
#include "macros/MacroSheetPanel.h"
#include "macros/MacroStimulatorPanel.h"
#include "macros/MacroTextPanel.h"
#include "macros/MacroVariablePanel.h"
#include "macros/MacroWaitPanel.h"
#include "macros/MacroWT1Panel.h"
#include "macros/ManageMediaFiles.h"


#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace
{
// Gives the page one interface to panel classes that share no base with the two settings calls.
// MakeMacroStepEditor picks the class for a kind, and Make creates the panel under its parent and
// wraps it in a CPanelEditor, which passes the calls on. The parent window owns the panel, so
// destroying an editor leaves its panel in place, and an editor must not be used once the parent
// has destroyed the panel.
template <class Panel>
class CPanelEditor : public CMacroStepEditor
{
public:
    explicit CPanelEditor(Panel* panel) : m_panel(panel) {}
    wxWindow* GetWindow() const override { return m_panel; }
    void SetSettings(const CMacroObject& step) override { m_panel->SetSettings(step); }
    void GetSettings(CMacroObject& step) override { m_panel->GetSettings(step); }

private:
    Panel* m_panel;   // owned by its parent window
};

// The template argument alone decides the class; kind serves only to look up the window id, so the
// two must agree in the caller's switch.
template <class Panel>
std::unique_ptr<CMacroStepEditor> Make(wxWindow* parent, int kind)
{
    return std::make_unique<CPanelEditor<Panel>>(
        new Panel(parent, MacroStepPanelId(kind), wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL));
}

}   // namespace

int MacroStepPanelId(int kind)
{
    // Indexed by kind, so the order must follow the kind numbers. Ids are not unique: kinds 11 and
    // 12 share 10100, and kinds 3 and 14 share 10024. Reach a panel through its editor's
    // GetWindow, not by searching for its id.
    static constexpr int IDS[MACRO_KIND_COUNT] = {10015, 10011, 10019, 10024, 10007, 10058, 10047, 10052,
                                                  10055, 10062, 10078, 10100, 10100, 10110, 10024, 10030};
    // A kind outside the table, such as -1, gives wxID_ANY instead of reading past the array.
    return kind >= 0 && kind < MACRO_KIND_COUNT ? IDS[kind] : wxID_ANY;
}

// The one place that says which panel edits which kind.
std::unique_ptr<CMacroStepEditor> MakeMacroStepEditor(int kind, wxWindow* parent)
{
    // A new kind needs a case here and an id at its place in the table above. An unknown kind
    // creates no window and returns null, so the caller must test the result before using it.
    switch (kind)
    {
    case MACRO_GENERAL: return Make<CMacroGeneralPanel>(parent, kind);
    case MACRO_WAIT: return Make<CMacroWaitPanel>(parent, kind);
    case MACRO_STIMULATOR: return Make<CmacroStimulatorPanel>(parent, kind);
    case MACRO_DIGITAL_OUTPUT: return Make<CMacroDoutPanel>(parent, kind);
    case MACRO_TEXT: return Make<CMacroTextPanel>(parent, kind);
    case MACRO_COLOR: return Make<CMacroColorPanel>(parent, kind);
    case MACRO_MEDIA: return Make<CMacroImagePanel>(parent, kind);
    case MACRO_SHEET: return Make<CMacroSheetPanel>(parent, kind);
    case MACRO_LOOP: return Make<CMacroLoopPanel>(parent, kind);
    case MACRO_PARAMETER: return Make<CMacroVariablePanel>(parent, kind);
    case MACRO_MESSAGE: return Make<CMacroMessagePanel>(parent, kind);
    case MACRO_CONDITIONAL: return Make<cmacroconditionalpanel>(parent, kind);
    case MACRO_APP: return Make<CMacroApplicationPanel>(parent, kind);
    case MACRO_KEYBOARD: return Make<CMacroKeyboardPanel>(parent, kind);
    case MACRO_GAS_SWITCHER: return Make<CMacroWT1Panel>(parent, kind);
    case MACRO_LSL_MESSAGE: return Make<CMacroLSLPanel>(parent, kind);
    default: return nullptr;
    }
}

void RunMacroMediaManager(wxWindow* parent)
{
    CManageMediaFiles dialog(parent);
    // Returns once the manager is closed, and its result is dropped. The caller reloads the file
    // lists itself, as OnManageMediaClick does.
    dialog.ShowModal();
}
