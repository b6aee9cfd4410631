/*
 * Builds the whole dialog in its constructor: a translated notice that takes all the spare space,
 * above a lone OK button.
 */
#include "erg/CalibrateERGStimulator.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

const char* const CalibrateERGStimulator::NOT_AVAILABLE_TEXT =
    "The ERG stimulator calibration is not available in this version of the program.";

CalibrateERGStimulator::CalibrateERGStimulator(CVgfDocument* /*document*/, wxWindow* parent, wxWindowID id,
                                               const wxString& title, const wxPoint& pos, const wxSize& size,
                                               long style)
    : wxDialog(parent, id, title, pos, size, style, wxS("dialog"))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // NOT_AVAILABLE_TEXT stays a plain English key and is translated only here, so the notice
    // follows the language in use when the dialog opens.
    sizer->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(NOT_AVAILABLE_TEXT)), 1, wxALL | wxEXPAND, 12);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizer(sizer);
    CentreOnParent(wxBOTH);
}
