#include "analysis/StimRespMeasurementSettings.h"

#include "foundation/CFormat.h"

#include <wx/intl.h>

CStimRespStimulus::CStimRespStimulus() : m_name(_("Stimulus")) {}

CStimRespResponse::CStimRespResponse() : m_name(_("Response")) {}

wxString CStimRespMeasurementSettings::FormatCorrectResponses(const CStimRespStimulus& stimulus,
                                                              const wxString& channelTitle)
{
    return stimulus.m_name + ", " + _("Match Mark") + ": " + stimulus.m_mark_mask + ", " + _("Correct Response") +
           " " + _("Channel") + ": " + channelTitle + "\n";
}

wxString CStimRespMeasurementSettings::FormatResults(const CStimRespResponse& response, const wxString& channelTitle)
{
    static const char* const kinds[] = {"Mean",        "Max",           "Min",
                                        "Time to Max", "Time to Min",   "Response Time",
                                        "Correct Response Time"};
    wxString line = _("Response") + ": " + response.m_name + ",";
    line += wxS("Channel: ") + channelTitle + ",";
    line += _("Measurement") + ": ";
    // Kinds the dialog does not offer have no text.
    if (response.m_kind >= 0 && response.m_kind < static_cast<int32_t>(std::size(kinds)))
        line += wxGetTranslation(kinds[response.m_kind]) + " ,";
    if (response.m_kind == STIM_RESP_RESPONSE_TIME || response.m_kind == STIM_RESP_CORRECT_RESPONSE_TIME)
        line += _("Threshold") + ": " + FormatCLocale("%g", response.m_threshold) + ",";
    line += _("Selection Start") + FormatCLocale(": %g sec", response.m_from) + ",";
    line += _("Selection Stop") + FormatCLocale(": %g sec", response.m_to) + "\n";
    return line;
}
