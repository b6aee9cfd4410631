#pragma once
// The set-up dialog of the correct-response channel: for each of sixteen
// digital-input rows the mark of the stimulus to which that input is the
// correct response, the digital-input channel that carries the responses, the
// time limit and the width of the output pulse.
#include "shared/SetupDialogBase.h"

class CGridAdapter;
class wxChoice;
class wxSpinCtrl;

class CRightResponseDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CRightResponseDialog);

public:
    static constexpr int ID_DIALOG = 10705;
    static constexpr int ID_RESPONSE_CHANNEL = 10707;
    static constexpr int ID_MARK_GRID = 10710;
    static constexpr int ID_TIME_LIMIT = 10000;
    static constexpr int ID_PULSE_WIDTH = 10711;
    static constexpr int ROWS = 16;
    // Ends each row's mark in the stored formula (the ASCII group separator).
    static constexpr wxChar SEPARATOR = 29;
    // The first and last digital inputs a response may come from, and the one
    // stored when none is in use.
    static constexpr int FIRST_INPUT = 96;
    static constexpr int LAST_INPUT = 99;

    CRightResponseDialog();
    explicit CRightResponseDialog(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                                  const wxSize& size = wxSize(500, 500), long style = STYLE_TABBING);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(500, 500), long style = STYLE_TABBING);
    static wxString DefaultTitle();

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;

    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index);

    CGridAdapter* GetMarkGrid() const { return m_mark_grid; }
    wxChoice* GetResponseChoice() const { return m_response_choice; }

protected:
    void CreateControls() override;

private:
    wxChoice* m_response_choice = nullptr;
    CGridAdapter* m_mark_grid = nullptr;
    wxSpinCtrl* m_time_limit_spin = nullptr;
    wxSpinCtrl* m_pulse_width_spin = nullptr;
    CChannelListFiller m_filler;
    int m_stored_channel = FIRST_INPUT;
};
