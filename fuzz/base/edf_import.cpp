// An EDF or BDF recording imported by File > Import (the first byte chooses the
// extension): the header's faults named, or a block made of its signals. The
// header check also runs on every input as it stands. The check asked before an
// import agrees with the import; the texts of the header reach the channels
// without a control character; every annotation that became a mark lies at the
// sample nearest its onset with its text; the block starts when the file says.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

#include "data/EDFFile.h"
#include "data/EDFHeaderCheck.h"
#include "datamodule/DataModule.h"

#include <cmath>
#include <map>

namespace
{
bool HasControl(const wxString& text)
{
    for (const wxUniChar c : text)
        if (c.GetValue() < 0x20 || (c.GetValue() >= 0x7F && c.GetValue() <= 0x9F))
            return true;
    return false;
}

// The imported block against a second reading of the file.
void CheckBlock(const wxString& path, const COnlineBlock& block, const CAcquisitionSettings& settings)
{
    CEDFFile file;
    if (file.Open(path) != 0)
        vgf::fuzz::Fail("an imported file does not open again");
    for (int s = 0; s < file.GetSignalCount(); ++s)
        if (HasControl(file.GetLabel(s)) || HasControl(file.GetPhysicalDimension(s)) ||
            HasControl(file.GetTransducer(s)))
            vgf::fuzz::Fail("a text of a signal holds a control character");
    if (HasControl(file.GetPatient()) || HasControl(file.GetRecording()))
        vgf::fuzz::Fail("an identification holds a control character");
    const std::vector<CChannelUnitsSettings>& inputs = settings.m_ain_settings;
    // An empty label leaves the channel its default title.
    for (int s = 0; s < file.GetSignalCount() && s < static_cast<int>(inputs.size()) && s < 64; ++s)
        if (!file.GetLabel(s).empty() && inputs[static_cast<size_t>(s)].GetTitle() != file.GetLabel(s))
            vgf::fuzz::Fail("a channel's title is not its signal's label");
    SEDFAnnotations annotations;
    if (!file.ReadAnnotations(annotations))
        vgf::fuzz::Fail("the annotations of an imported file cannot be read again");
    const double first = annotations.first_record_onset.value_or(0.0);
    wxDateTime start = file.GetStartTime();
    if (annotations.first_record_onset)
        start = AddBlockSeconds(start, first);
    if (start.IsValid() && block.GetStartTime() != start)
        vgf::fuzz::Fail("the block does not start when the file does");
    // Where each annotation's text asks for a mark.
    std::multimap<int64_t, wxString> asked;
    const int64_t points = block.GetPointCount();
    for (const SEDFAnnotation& a : annotations.items)
    {
        const double at = std::floor((a.onset - first) * block.GetRate() + 0.5);
        if (at >= 0.0 && at <= static_cast<double>(points))
            asked.emplace(std::min(static_cast<int64_t>(at), points - 1), CMark::CleanText(a.text));
    }
    if (block.GetMarks().size() > annotations.items.size())
        vgf::fuzz::Fail("more marks than annotations");
    for (const CMark& mark : block.GetMarks())
    {
        if (mark.GetDatapointIndex() < 0 || mark.GetDatapointIndex() >= points)
            vgf::fuzz::Fail("a mark outside the block");
        if (HasControl(mark.GetMarkValue()))
            vgf::fuzz::Fail("a mark's text holds a control character");
        bool found = false;
        const auto [from, to] = asked.equal_range(mark.GetDatapointIndex());
        for (auto it = from; it != to && !found; ++it)
            found = mark.GetMarkValue().StartsWith(it->second);
        if (!found)
            vgf::fuzz::Fail("a mark lies where no annotation asked for it");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    SEDFHeader header;
    if (CEDFHeaderCheck::Read(bytes, static_cast<int64_t>(bytes.size()), header).empty())
        for (const SEDFSignalHeader& signal : header.signals)
            if (HasControl(signal.label) || HasControl(signal.physical_dimension))
                vgf::fuzz::Fail("a header text holds a control character");
    CDataModule& module = vgf::fuzz::Module();
    const size_t blocks = module.GetBlockList().size();
    int32_t result = 0;
    wxString reason;
    const wxString path = vgf::fuzz::CFuzzFolder::Get().WriteInput((data[0] & 1) ? "in.bdf" : "in.edf", bytes);
    wxString refusal;
    const bool accepted = module.CheckEDFFile(path, &refusal);
    if (module.ImportEDFFile(path, &result, &reason))
    {
        if (module.GetBlockList().size() != blocks + 1)
            vgf::fuzz::Fail("an import that succeeded added no block");
        if (!accepted)
            vgf::fuzz::Fail("a file refused before the import was imported");
        CheckBlock(path, module.GetBlockList().back(), module.GetAcquisitionSettings());
    }
    else
    {
        if (result == 16 && reason.empty())
            vgf::fuzz::Fail("a refused file without its reason");
        if (accepted && result == 16)
            vgf::fuzz::Fail("a file taken before the import was refused by it");
        if (!accepted && reason != refusal)
            vgf::fuzz::Fail("the import and the check before it give other reasons");
    }
    module.GetBlockList().clear();
    vgf::fuzz::AfterCall();
    vgf::fuzz::PrepareModule(module);
    return 0;
}
