#pragma once
// The electrode impedances of an EEG recording on a head seen from above: the
// latest value of every channel of the current view whose input has a head
// position, written at the electrode's place, and "Gnd" on the midline in front of
// the centre. A docked pane of the main frame; no interaction of its own.
#include "eeg/EEGHeadCanvas.h"

#include <cstdint>
#include <vector>

class CDisplayChannel;
class CMainWinChView;

class CKymEEGHeadImpedanceView : public CEEGHeadCanvas
{
public:
    struct CElectrode
    {
        CDisplayChannel* m_channel = nullptr;   // the data module's, not owned
        float m_x = 1000.0f;
        float m_y = 1000.0f;
        float m_z = 1000.0f;
        float m_impedance = 0.0f;   // a whole number once measured
        wxString m_label;
    };

    CKymEEGHeadImpedanceView(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = 0);

    // Takes the electrodes of the view's chart channels (view order) whose input
    // has a head position, labelled with the channel titles. The list is built
    // anew on each call, so opening the pane again never shows a channel twice.
    // Null empties the list. 0.
    int SetChannels(const CMainWinChView* view);
    // Each electrode's mean over the last second of live samples, cut toward zero
    // to a whole number, becomes its label; then the view repaints.
    void UpdateImpedances();
    // The display channels the list points into were rebuilt by the data module
    // after SetChannels: the list must be set again before it is read.
    bool IsStale() const;

    const std::vector<CElectrode>& GetElectrodes() const { return m_electrodes; }

protected:
    void Draw(wxGraphicsContext& gc) override;

private:
    std::vector<CElectrode> m_electrodes;
    uint32_t m_generation = 0;
};
