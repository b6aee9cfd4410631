// The gain-telegraph set-up: amplifier maker and model, signal and telegraph
// channels. Settings from source_channels::Make: computed channel 2 lists, by
// position, 0 "ECG I" (0), 1 "ECG II" (1), 2 "Pressure" (3), 3 "Stim" (65),
// 4 "Trigger" (96), 5 "Calc A" (128), 6 "Calc B" (129).
#include "channelfunctions/GainTelegraphDialog.h"

#include "../frame/DialogAnswers.h"
#include "SourceChannelSettings.h"
#include "foundation/DiagnosticLog.h"
#include "shared/AppResources.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>

namespace GainTelegraphDialogTestFile
{
using D = CGainTelegraphDialog;

// Builds the edit that turns a blank definition into a gain telegraph (type 13): the maker goes to
// the function option, the model's list position, held as a double, to parameter 0, the signal
// channel to source 0 and the telegraph channel to source 1. The lambda copies its arguments,
// because it runs after this function has returned.
std::function<void(CCompChannelSettings&)> Stored(int maker, double model, int ch1, int ch2)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 13;
        d.m_functionOption = maker;
        d.m_parameters[0] = model;
        d.m_parameters[1] = 7.5; // not the dialog's: must stay
        d.m_sourceChannels[0] = ch1;
        d.m_sourceChannels[1] = ch2;
        // Like the 7.5 above, a marker in a slot no list of the dialog edits; the dispatcher test
        // expects both back unchanged.
        d.m_sourceChannels[2] = 65;
    };
}

// What each list shows after filling from a stored definition.
TEST(GainTelegraphDialog, FillShowsTheStoredAmplifierAndChannels)
{
    struct Case
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        wxString maker, model;
        int signal, telegraph; // selected line, -1 none
    };
    const std::vector<Case> cases = {
        {"Dagan model 7", Stored(1, 7, 3, 96), "Dagan", "TEV_200A", 2, 4},
        {"Warner model 3.9 truncates", Stored(0, 3.9, 0, 1), "Warner", "BC525D", 0, 1},
        {"model past the list shows the first", Stored(0, 20, 128, 129), "Warner", "PC501", 5, 6},
        {"Misc", Stored(2, 0, 1, 0), "Misc", "TEV_200", 1, 0},
        {"channels at and after this one are not offered", Stored(1, 0, 130, 131), "Dagan", "PC-ONE x100", -1, -1},
        {"negative model selects none", Stored(0, -2, 2, -1), "Warner", "", -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = source_channels::Make(c.stored);
        D dialog(nullptr);
        // The 2 is the position among the computed channels, which start at 128, so the channel
        // being edited is 130.
        dialog.SetSettings(settings, 2);
        EXPECT_EQ(dialog.GetTitle(), "Gain Telegraph Dialog");
        EXPECT_EQ(dialog.GetMakerList()->GetValue(), c.maker);
        EXPECT_EQ(dialog.GetModelList()->GetValue(), c.model);
        EXPECT_EQ(dialog.GetSignalList()->GetSelection(), c.signal);
        EXPECT_EQ(dialog.GetTelegraphList()->GetSelection(), c.telegraph);
        // The offer is the same in every case: it depends on which channel is edited, not on what
        // its definition stores.
        EXPECT_EQ(source_channels::Items(*dialog.GetSignalList()),
                  (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger", "Calc A", "Calc B"}));
    }
}

// Choosing another maker refills the models and selects the stored model again,
// or the first one where the maker has no such model.
TEST(GainTelegraphDialog, MakerChangeRefillsTheModels)
{
    CAcquisitionSettings settings = source_channels::Make(Stored(0, 5, 0, 1));
    D dialog(nullptr);
    dialog.SetSettings(settings, 2);
    EXPECT_EQ(dialog.GetModelList()->GetValue(), "OC725A");
    // Selecting a line from code sends no event, so the selection event is built by hand and sent
    // from the list; without it the models would stay those of the old maker.
    auto pick = [&](int maker) {
        dialog.GetMakerList()->SetSelection(maker);
        wxCommandEvent event(wxEVT_COMBOBOX, D::ID_MAKER);
        event.SetEventObject(dialog.GetMakerList());
        event.SetInt(maker);
        dialog.GetMakerList()->ProcessWindowEvent(event);
    };
    pick(1);
    EXPECT_EQ(dialog.GetModelList()->GetCount(), 16u);
    EXPECT_EQ(dialog.GetModelList()->GetValue(), "3900A x 0.1");
    pick(2);
    EXPECT_EQ(source_channels::Items(*dialog.GetModelList()), std::vector<wxString>{"TEV_200"});
    EXPECT_EQ(dialog.GetModelList()->GetValue(), "TEV_200");
    pick(0);
    EXPECT_EQ(dialog.GetModelList()->GetValue(), "PC501");
    EXPECT_EQ(dialog.GetModelList()->GetCount(), 9u);
}

// Each list to its field; everything else of the definition stays.
TEST(GainTelegraphDialog, ReadBackWritesEachList)
{
    using source_channels::ExpectReadBack;
    const auto select = [](int line) {
        // Captures the line by value, since the outer lambda's parameter is gone when the edit
        // runs. The result is false for a window that is not a combo box.
        return [line](wxWindow* w) {
            auto* list = dynamic_cast<wxComboBox*>(w);
            if (list)
                list->SetSelection(line);
            return list != nullptr;
        };
    };
    ExpectReadBack<D>(Stored(0, 2, 0, 1), D::ID_SIGNAL, select(2),
                      [](CCompChannelSettings& d) { d.m_sourceChannels[0] = 3; });
    ExpectReadBack<D>(Stored(0, 2, 0, 1), D::ID_TELEGRAPH, select(6),
                      [](CCompChannelSettings& d) { d.m_sourceChannels[1] = 129; });
    ExpectReadBack<D>(Stored(0, 2, 0, 1), D::ID_MODEL, select(8),
                      [](CCompChannelSettings& d) { d.m_parameters[0] = 8; });
    ExpectReadBack<D>(Stored(1, 12, 0, 1), D::ID_MODEL, source_channels::Untouched,
                      [](CCompChannelSettings&) {});
    // A stored channel that is not offered stays as it was.
    ExpectReadBack<D>(Stored(0, 2, 131, 1), D::ID_MODEL, source_channels::Untouched,
                      [](CCompChannelSettings&) {});
}

// Lists left without a choice: OK is refused with the reason, and a read-back
// without a choice keeps the stored values, never 0 or -1.
TEST(GainTelegraphDialog, NoChoiceIsRefusedNotStored)
{
    struct Case
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        const char* message;
    };
    // Each row spoils one choice and keeps the others valid, so the message can have only one
    // cause. Maker 5 matches none of the three makers and gets the same message as a missing
    // model; channel 140 is not in the list, so the telegraph has no selected line.
    const std::vector<Case> cases = {
        {"no amplifier model", Stored(0, -1, 0, 1), "Choose the manufacturer and the amplifier"},
        {"unknown maker", Stored(5, 0, 0, 1), "Choose the manufacturer and the amplifier"},
        {"no signal channel", Stored(0, 1, -1, 1), "amplifier's signal"},
        {"no telegraph channel", Stored(0, 1, 0, 140), "gain telegraph"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = source_channels::Make(c.stored);
        // A copy, because the read-back below writes into the same settings.
        const CCompChannelSettings before = settings.GetCompChannelSettings()[2];
        D dialog(nullptr);
        dialog.SetSettings(settings, 2);
        CDialogAnswers answers;
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains(c.message)) << answers.messages[0];
        // Called although OK was refused, to show that the read-back itself keeps the stored
        // values and does not rely on the refusal.
        dialog.GetSettings(settings);
        EXPECT_EQ(settings.GetCompChannelSettings()[2], before);
    }
    // The counterpart: with every choice made, OK passes without a message.
    CAcquisitionSettings settings = source_channels::Make(Stored(1, 3, 0, 96));
    D dialog(nullptr);
    dialog.SetSettings(settings, 2);
    CDialogAnswers answers;
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_TRUE(answers.messages.empty());
}

// Through the dispatcher: the user picks a Dagan CA-1B x 5 on channels 3 and 96;
// OK writes it and the two log lines, Cancel nothing.
TEST(GainTelegraphDialog, DispatcherOpensItAndOKWritesBackAndLogs)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
    SetDiagnosticLogPath(path);
    // Cancel runs first and both rounds share one log file, so the comparison at the end, which
    // allows a single entry, also shows that Cancel logged nothing.
    for (const int button : {wxID_CANCEL, wxID_OK})
    {
        CAcquisitionSettings settings = source_channels::Make(Stored(0, 0, 0, 1));
        const CCompChannelSettings before = settings.GetCompChannelSettings()[2];
        CDialogAnswers answers;
        answers.answers.push_back([button](wxDialog* dialog) {
            auto* d = dynamic_cast<D*>(dialog);
            if (!d)
                return static_cast<int>(wxID_ABORT);
            d->GetMakerList()->SetSelection(1);
            d->FillModelList();
            d->GetModelList()->SetSelection(12);
            d->GetSignalList()->SetSelection(2);
            d->GetTelegraphList()->SetSelection(4);
            return button;
        });
        // Channel 130 is computed channel 2 (130 - 128), the one read back below.
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Gain Telegraph Dialog");
        const CCompChannelSettings& after = settings.GetCompChannelSettings()[2];
        if (button == wxID_CANCEL)
        {
            EXPECT_EQ(after.m_functionOption, before.m_functionOption);
            EXPECT_EQ(after.m_sourceChannels[0], 0);
            continue;
        }
        EXPECT_EQ(after.m_functionOption, 1);
        EXPECT_EQ(after.m_parameters[0], 12.0);
        EXPECT_EQ(after.m_sourceChannels[0], 3);
        EXPECT_EQ(after.m_sourceChannels[1], 96);
        EXPECT_EQ(after.m_sourceChannels[2], 65);
        EXPECT_EQ(after.m_parameters[1], 7.5);
    }
    // The log path outlives this test unless it is set again, so it is moved off the temporary
    // file before that file is read.
    SetDiagnosticLogPath(wxEmptyString);
    wxString text;
    wxFFile(path).ReadAll(&text);
    // Source 65 and parameter 7.5 are the markers from Stored, and ch4 = -1 is a source nobody
    // set.
    EXPECT_EQ(text, "CGainTelegraphDialog::GetSettings: m_cur_ch_index = 2 \n"
                    "\t: sub_fn_type = 1 ch1 = 3 ch2 = 96 ch3 = 65 ch4 = -1  param1 = 12.000000 param2 = 7.500000 "
                    "param3 = 0.000000 param4 = 0.000000\n");
}
} // namespace GainTelegraphDialogTestFile
