#pragma once
// The set-up dialog of channel math: a formula over the source channels bound
// to the letters A to H and the time in the block (T), written on the shared
// keypad, checked by the formula compiler, and stored with the channel's title
// and units. A to D are the definition's sources 1 to 4, E to H the channels of
// its first four extra parameters.
#include "channelfunctions/ExpressionKeypad.h"
#include "shared/SetupDialogBase.h"

#include <array>

class wxChoice;

class CArithmeticSetupDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CArithmeticSetupDlg);

public:
    static constexpr int LETTER_COUNT = 8; // A to H
    static constexpr int ID_DIALOG = 17021;
    // The lists of A to H.
    static constexpr int ID_LIST[LETTER_COUNT] = {17023, 17031, 17041, 17051, 17053, 17055, 17057, 17059};

    CArithmeticSetupDlg();
    explicit CArithmeticSetupDlg(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                                 const wxSize& size = wxSize(400, 300), long style = STYLE_RESIZABLE);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(400, 300), long style = STYLE_RESIZABLE);

    static wxString DefaultTitle();

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;

    // Build, fill, show modally, write back on OK; the modal result.
    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index);

    CExpressionKeypad& GetKeypad() { return m_keypad; }
    wxChoice* GetList(int letter) const { return m_lists[static_cast<size_t>(letter)]; }

protected:
    void CreateControls() override;

private:
    CExpressionKeypad m_keypad{L"ABCDEFGHT"};
    std::array<wxChoice*, LETTER_COUNT> m_lists{};
    std::array<CChannelListFiller, LETTER_COUNT> m_fillers;
    // The channel each list was filled to show; kept when a list has no line.
    std::array<int, LETTER_COUNT> m_wanted{};
};
