#pragma once
// Stand-ins for the user interface that devices talk to: a message recorder
// in place of message boxes and a file dialog that answers a fixed path.
#include "acquisition/Device.h"
#include "acquisition/PlaybackDevice.h"

#include <utility>
#include <vector>

class CMessageRecorder : public IDeviceUserInterface
{
public:
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    void ShowMessage(const wxString& text, const wxString&) override { m_messages.push_back(text); }
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }
    std::vector<wxString> m_messages;
};

// An empty path stands for a cancelled dialog.
class CFixedChooser : public IPlaybackFileChooser
{
public:
    explicit CFixedChooser(wxString path) : m_path(std::move(path)) {}
    bool ChooseFile(const wxString&, const wxString& wildcard, wxString& path) override
    {
        m_wildcard = wildcard;
        if (m_path.empty())
            return false;
        path = m_path;
        return true;
    }
    wxString m_path;
    wxString m_wildcard;
};
