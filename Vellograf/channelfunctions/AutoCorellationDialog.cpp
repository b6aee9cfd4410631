/*
 * Lets the user mark a stretch of a displayed trace and stores its sample values as the template
 * in the definition's extra parameters. Edit prepares normalised samples with their scale and
 * offset, hands them and a reader to the dialog, and shows it modally. On OK the marker positions
 * are turned into a region, whose values come from the reader if there is one and otherwise from
 * the displayed samples. The dialog holds only a pointer to those samples, so their owner must
 * keep them alive until the values have been taken.
 */
#include "channelfunctions/AutoCorellationDialog.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channelfunctions/RecordedRegionReader.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "data/RecordedStretch.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CAutoCorellationDialog, wxDialog);

CAutoCorellationDialog::CAutoCorellationDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("AutoCorrelation Dialog") : title, wxSize(400, 300),
                STYLE_RESIZABLE);
}

void CAutoCorellationDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Choose a Region of the waveform to create a template for AutoCorellation.")),
             0, wxALL, 5);
    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(-1, ScaledPixels(100)),
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    top->Add(m_chart, 0, wxEXPAND | wxALL, 2);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Warning!!! Sampling Speed has to be the same in all blocks for this function to "
                                "work properly")),
             0, wxALL, 5);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CAutoCorellationDialog::SetCompChSettingsToDialog(const CCompChannelSettings& /*definition*/,
                                                       const float* samples, int32_t count, float scale, float offset)
{
    m_samples = samples;
    m_num_points = count;
    m_scale = scale;
    m_offset = offset;
    // Without samples the chart is hidden, and accepting the dialog later leaves the definition as
    // it is.
    if (count > 0 && samples)
    {
        m_chart->Show();
        m_chart->SetData(samples, count, 1, nullptr);
        m_chart->SetCursorMode(2, 0, 1, false);
        // The markers start at 30% and 60% of the trace: positions 300 and 600 for 1000 samples.
        m_chart->SetCursorPositions(static_cast<float>(count * 0.3), static_cast<float>(count * 0.6));
    }
    else
        m_chart->Hide();
    // Showing or hiding the chart changes the space the sizer has to share out.
    Layout();
    Refresh();
}

void CAutoCorellationDialog::GetRegion(int32_t& start, int32_t& end) const
{
    int mode = 0;
    int points = 0;
    std::vector<float> positions;
    m_chart->GetCursorSettings(mode, positions, points);
    // Guarantees two entries for the reads below; a missing marker counts as position 0.
    positions.resize(2, 0.0f);
    const int32_t a = TruncateToInt32(positions[0]);
    const int32_t b = TruncateToInt32(positions[1]);
    // The markers may have been dragged past each other, so they are sorted first. With 500
    // samples, markers at 620.7 and 180.2 give start 180 and end 500; end is exclusive.
    start = std::max(std::min(a, b), 0);
    end = std::min(std::max(a, b), m_num_points);
    // If both markers lie beyond the samples, the cut puts end before start: 700 and 800 with 500
    // samples give 700 and 500. Raising end to 700 makes the region empty and keeps end - start
    // from going negative in the reserve call.
    end = std::max(end, start);
}

bool CAutoCorellationDialog::GetCompChSettingsFromDialog(CCompChannelSettings& definition)
{
    // Stays true when there are no samples: nothing was to be read, so that is not a failure.
    bool taken = true;
    if (m_num_points > 0 && m_samples)
    {
        int32_t start = 0, end = 0;
        GetRegion(start, end);
        std::vector<double> values;
        if (m_reader)
            taken = m_reader(start, end, values);
        else
        {
            values.reserve(static_cast<size_t>(end - start));
            // Undoes the normalisation: with scale 4 and offset -2, a sample of 0.5 becomes 0.
            for (int32_t i = start; i < end; ++i)
                values.push_back(m_samples[i] * m_scale + m_offset); // single precision, as displayed
        }
        // The values are collected in a local vector and moved in only on success, so a failed
        // read keeps the earlier template.
        if (taken)
            definition.m_extraParameters = std::move(values);
    }
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(
            wxS("CAutoCorellationDialog::GetCompChSettingsFromDialog: m_num_points = %d\n"), m_num_points));
    return taken;
}

int CAutoCorellationDialog::Edit(CFnSetupCall& call)
{
    // The samples outlive the dialog.
    std::vector<float> samples;
    float scale = 1.0f;
    float offset = 0.0f;
    RecordedReader reader;
    // Without a raw channel the samples stay empty and no reader is made, so the dialog opens with
    // its chart hidden.
    if (CDisplayChannel* raw = call.raw)
    {
        // A negative count is taken as 0 before it is cast to an unsigned size.
        const int32_t count = std::max(DisplayState().m_num_data_points, 0);
        samples.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            samples[static_cast<size_t>(i)] = raw->GetNormalizedValue(i);
        const float top = static_cast<float>(raw->GetYMax());
        offset = static_cast<float>(raw->GetYMin());
        // The span of the displayed range, so that 0 maps back to the minimum and 1 to the
        // maximum. A range of -2 to 2 gives scale 4 and offset -2.
        scale = top - offset;
        reader = MakeRecordedRegionReader(call);
    }
    CAutoCorellationDialog dialog(call.parent, call.title);
    dialog.SetCompChSettingsToDialog(call.definition, samples.data(), static_cast<int32_t>(samples.size()), scale,
                                     offset);
    dialog.SetRecordedReader(std::move(reader));
    const int result = dialog.ShowModal();
    // The region is read only after OK. A failed read is logged, but the caller still receives
    // wxID_OK.
    if (result == wxID_OK && !dialog.GetCompChSettingsFromDialog(call.definition))
        wxLogError(_("The recorded samples of the marked region cannot be read; the template is unchanged."));
    return result;
}
