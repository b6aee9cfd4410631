#pragma once
// The shared shape of the set-up dialogs that only choose three source channels
// of a computed channel (wall stress: pressure, chamber diameter and wall
// thickness; sonometry: the long axis and the two short axes): a label and a
// read-only list of the channels it may read per source, then Cancel and OK.
// The lists offer every hardware channel and the computed channels before this
// one; each selects its stored source. A list left without a selection (its
// source is not offered and none was chosen) keeps the stored source.
#include "shared/SetupDialogBase.h"

#include <map>

class wxComboBox;

class CThreeSourceDlg : public CSetupDialogBase
{
public:
    static constexpr int SOURCES = 3;

    // What tells the dialogs apart.
    struct Kind
    {
        const char* class_name;
        const char* labels[SOURCES]; // translated
        int ids[SOURCES];
        int label_alignment;         // wxALIGN_RIGHT or wxALIGN_LEFT
        const char* channels_line;   // the log line of the three channels (three %d)
    };

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;

    wxComboBox* GetList(int k) const { return m_lists[k]; }

protected:
    explicit CThreeSourceDlg(const Kind& kind) : m_kind(kind) {}

    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    const Kind& m_kind;
    wxComboBox* m_lists[SOURCES] = {};
    CChannelListFiller m_channels[SOURCES];
    std::map<int, wxString> m_titles; // the channels the lists offer
};
