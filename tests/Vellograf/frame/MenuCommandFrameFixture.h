#pragma once
// The real frame over a recorded document, driven through its menu commands as
// the user would: a command, and a check item's mark as the menu shows it.
#include "../mainwin/FrameDocumentFixture.h"

class CMenuCommandFrameFixture : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }

    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
    }

    bool Checked(int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(update);
        return update.GetChecked();
    }
};
