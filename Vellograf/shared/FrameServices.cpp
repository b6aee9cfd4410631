/*
 * Finds the frame up a window's chain of parents, and the document from the application object, by
 * run-time type; null without a match.
 */
#include "shared/FrameServices.h"

#include <wx/app.h>
#include <wx/window.h>

IFrameServices* IFrameServices::Of(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (auto* frame = dynamic_cast<IFrameServices*>(window))
            return frame;
    return nullptr;
}

CVgfDocument* IApplicationDocument::Get()
{
    auto* app = dynamic_cast<IApplicationDocument*>(wxApp::GetInstance());
    return app ? &app->GetDocument() : nullptr;
}
