/*
 * Asks for a time offset in four text fields and turns it into a signed 32-bit number of seconds.
 * ParseField reads one field and TotalSeconds weighs and adds all four; both are static and need
 * no window. OnOk and GetTime run the same calculation on the fields, so a time that OK accepts is
 * the one GetTime returns while the fields stay unchanged.
 */
#include "frame/GoToTimeDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>

wxIMPLEMENT_DYNAMIC_CLASS(CGoToTimeDialog, wxDialog);

// Leaves the dialog without a window or fields; Create must follow before OnOk or GetTime can read
// them.
CGoToTimeDialog::CGoToTimeDialog()
{
    Init();
}

CGoToTimeDialog::CGoToTimeDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    // The size is scaled here only; Create takes its size as given.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

void CGoToTimeDialog::Init()
{
    m_days_field = nullptr;
    m_hours_field = nullptr;
    m_minutes_field = nullptr;
    m_seconds_field = nullptr;
}

bool CGoToTimeDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Fits the dialog to its controls and makes that the minimum, so the size passed in does not
    // outlast this step.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CGoToTimeDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Go To Time:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Scales with the display but never below 40 pixels: a scaled width of 36 becomes 40, one of
    // 60 stays.
    const wxSize fieldSize(ScaledPixels(30) < 40 ? 40 : ScaledPixels(30), -1);
    // Fields start at "0" because an empty one is refused; an untouched dialog thus gives 0
    // seconds.
    auto addField = [&](int id, const wxString& unit) {
        auto* field = new wxTextCtrl(this, id, wxT("0"), wxDefaultPosition, fieldSize);
        row->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
        row->Add(new wxStaticText(this, wxID_STATIC, unit), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 20);
        return field;
    };
    m_days_field = addField(ID_DAYS, _("days"));
    m_hours_field = addField(ID_HOURS, _("hrs"));
    m_minutes_field = addField(ID_MINUTES, _("min"));
    m_seconds_field = addField(ID_SECONDS, _("sec"));
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
    // Bound on the dialog itself, so OnOk runs ahead of wxDialog's own OK handling and can hold it
    // back.
    Bind(wxEVT_BUTTON, &CGoToTimeDialog::OnOk, this, wxID_OK);
}

std::optional<int64_t> CGoToTimeDialog::ParseField(const wxString& text)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    if (t.empty())
        return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-')
    {
        negative = t[0] == '-';
        i = 1;
    }
    // A sign alone has no digits and is no number.
    if (i >= t.length())
        return std::nullopt;
    int64_t value = 0;
    for (; i < t.length(); ++i)
    {
        const wxUniChar c = t[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Far beyond any 32-bit total: stop before the number itself overflows.
        if (value > int64_t{1} << 40)
            return std::nullopt;
        // Appends one decimal digit: "12" goes from 0 to 1 to 12. The sign is applied after the
        // loop.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Fields need not stay within a day, an hour or a minute, and signs may be mixed: 1 day, -1 hrs,
// 90 min and 0 sec give 86400 - 3600 + 5400 = 88200.
std::optional<int32_t> CGoToTimeDialog::TotalSeconds(const wxString& days, const wxString& hours,
                                                     const wxString& minutes, const wxString& seconds,
                                                     wxString& error)
{
    const struct
    {
        const wxString& text;
        int64_t factor;
        // The names stay untranslated here and are looked up only when a message needs one.
        const char* name;
    } fields[] = {{days, 86400, "days"}, {hours, 3600, "hrs"}, {minutes, 60, "min"}, {seconds, 1, "sec"}};
    int64_t total = 0;
    for (const auto& field : fields)
    {
        const std::optional<int64_t> value = ParseField(field.text);
        if (!value)
        {
            error = wxString::Format(_("\"%s\" in the %s field is not a whole number."), field.text,
                                     wxGetTranslation(field.name));
            return std::nullopt;
        }
        // Cannot overflow: ParseField lets through at most about 1.1e13, which times 86400 is
        // about 9.5e17, and 64 bits hold about 9.2e18.
        total += *value * field.factor;
    }
    // The limit lies between 24855 days (2147472000 seconds, which fits) and 24856 days
    // (2147558400, which does not).
    if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
    {
        error = _("The time is too far from the start of the recording.");
        return std::nullopt;
    }
    error.clear();
    return static_cast<int32_t>(total);
}

void CGoToTimeDialog::OnOk(wxCommandEvent& event)
{
    wxString error;
    const std::optional<int32_t> total = TotalSeconds(m_days_field->GetValue(), m_hours_field->GetValue(),
                                                      m_minutes_field->GetValue(), m_seconds_field->GetValue(),
                                                      error);
    if (!total)
    {
        wxMessageBox(error, _("Go To Time"), wxOK | wxICON_ERROR, this);
        // Without Skip the event ends here and the dialog stays open for correction.
        return;
    }
    // Also for callers that press OK on a dialog they did not show.
    SetReturnCode(wxID_OK);
    // Passes the click on to wxDialog, which closes the dialog.
    event.Skip();
}

int32_t CGoToTimeDialog::GetTime() const
{
    wxString error;
    const std::optional<int32_t> total = TotalSeconds(m_days_field->GetValue(), m_hours_field->GetValue(),
                                                      m_minutes_field->GetValue(), m_seconds_field->GetValue(),
                                                      error);
    // Unreadable fields give 0, the same as the start of the recording, so the result alone does
    // not show a failure.
    return total.value_or(0);
}
