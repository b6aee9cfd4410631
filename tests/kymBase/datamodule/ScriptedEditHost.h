/*
 * Stands in for the user's side of a block edit: replies are queued by the test beforehand, and
 * much of what the dialogs were shown is kept for it to check afterwards. Each queued reply serves
 * one call, in order, and an empty queue declines, so no call waits.
 */
#pragma once
// A block-edit host for the data-module tests: the cursors, the answers, the
// choices and the entered text come from the test.
#include "datamodule/BlockEditHost.h"

#include <deque>
#include <vector>

class CScriptedHost : public CBlockEditHost
{
public:
    // Handed out as they stand, neither sorted nor checked against a block.
    int first = -1, second = -1;
    float displayRate = 100.0f;
    std::deque<EAnswer> answers;
    std::deque<int> choices;
    wxString text;
    bool textConfirmed = true;
    std::vector<wxString> asked; // the defaults the text dialog was shown with
    std::vector<wxString> infos, messages;
    std::deque<bool> confirmations; // answers to Confirm; none left: No
    std::vector<wxString> confirmTexts;
    std::vector<wxArrayString> offered;

    void GetCursorIndexRange(int& a, int& b) const override { a = first, b = second; }
    float GetDisplayRate() const override { return displayRate; }
    void ShowInfo(const wxString& t) override { infos.push_back(t); }
    void ShowMessage(const wxString& t, const wxString&) override { messages.push_back(t); }
    EAnswer AskYesNoCancel(const wxString&, const wxString&) override
    {
        // Copied before the pop, and front() is undefined on an empty deque, hence the check.
        const EAnswer a = answers.empty() ? CANCEL : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
    bool Confirm(const wxString& t, const wxString&) override
    {
        confirmTexts.push_back(t);
        const bool yes = !confirmations.empty() && confirmations.front();
        if (!confirmations.empty())
            confirmations.pop_front();
        return yes;
    }
    int ChooseOne(const wxString&, const wxString&, const wxArrayString& list) override
    {
        offered.push_back(list);
        // Not checked against the list: choices {2, 0} give 2, 0, then -1.
        const int c = choices.empty() ? -1 : choices.front();
        if (!choices.empty())
            choices.pop_front();
        return c;
    }
    bool AskText(const wxString&, const wxString&, wxString& value) override
    {
        // Stored before the refusal check, so a cancelled dialog counts too; value then keeps its
        // default.
        asked.push_back(value);
        if (!textConfirmed)
            return false;
        value = text;
        return true;
    }
    void SetBusy(bool) override {}
};
