// The document's descriptive side: the experiment's information record, the
// audit-trail table and the settings reports shown by the properties dialog.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"

#include <wx/mstream.h>
#include <wx/tokenzr.h>

#include <iterator>

CSettingInfo CDataModule::GetSettingInfo() const
{
    // The member is kept as read; the record is parsed from those lines.
    wxString text;
    for (const wxString& line : m_setting_info.GetLines())
        text << line << wxT("\n");
    const wxScopedCharBuffer bytes = text.utf8_str();
    wxMemoryInputStream in(bytes.data(), bytes.length());
    CSettingInfo info;
    if (bytes.length() > 0)
        info.ReadFile(in);
    return info;
}

void CDataModule::SetSettingInfo(const CSettingInfo& info)
{
    CSettingInfo copy = info;
    wxMemoryOutputStream out;
    if (copy.WriteFile(out) != 0)
        return;
    wxString text;
    {
        const size_t length = out.GetLength();
        std::string bytes(length, '\0');
        out.CopyTo(bytes.data(), length);
        text = wxString::FromUTF8(bytes.data(), bytes.size());
    }
    CStoredTextBlock lines;
    wxStringTokenizer tokens(text, wxT("\n"), wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens())
    {
        wxString line = tokens.GetNextToken();
        if (!tokens.HasMoreTokens() && line.empty())
            break;   // after the last line end
        if (line.EndsWith(wxT("\r")))
            line.RemoveLast();
        lines.AddLine(line);
    }
    m_setting_info = lines;
}

const CAuditTrailTable& CDataModule::GetAuditTrail()
{
    if (m_audit_changed || m_audit_entries_path != m_audit_file_path)
    {
        ReadAuditTrail(m_audit_entries, m_audit_file_path);
        m_audit_entries_path = m_audit_file_path;
        m_audit_changed = false;
    }
    return m_audit_entries;
}

void CDataModule::DescribeSettings(wxString& text, int index) const
{
    if (index < 0)
    {
        m_acq_settings.WritePropertiesReport(text, m_total_time);
        return;
    }
    if (static_cast<size_t>(index) >= m_block_list.size())
        return;
    const COnlineBlock& block = *std::next(m_block_list.begin(), index);
    // A negative time: the report derives it from the block's own settings.
    block.GetAcquisitionSettings().WritePropertiesReport(text, -1.0);
}

int CDataModule::GetHardwareType() const
{
    return m_acq_module ? m_acq_module->GetPrimaryModel() : 0;
}
