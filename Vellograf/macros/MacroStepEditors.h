#pragma once
// The step editors of the macro page, one per step kind: each is a step panel
// seen through the two calls the page makes of it (fill from a step, store into
// a step), so that the page holds one table of them whatever their classes.
#include "macros/MacroObject.h"

#include <memory>

class wxWindow;

class CMacroStepEditor
{
public:
    virtual ~CMacroStepEditor() = default;
    // The panel, a child of the page's step editor pane.
    virtual wxWindow* GetWindow() const = 0;
    virtual void SetSettings(const CMacroObject& step) = 0;
    virtual void GetSettings(CMacroObject& step) = 0;
};

// The editor of the kind (0 to 15), its panel created with the parent, the
// kind's window id, default position and size and the tab-traversal style.
std::unique_ptr<CMacroStepEditor> MakeMacroStepEditor(int kind, wxWindow* parent);
// The panel window ids of the kinds (some repeat, as the page's table has them).
int MacroStepPanelId(int kind);

// "Manage Media": the media file manager, shown modally over the parent.
void RunMacroMediaManager(wxWindow* parent);
