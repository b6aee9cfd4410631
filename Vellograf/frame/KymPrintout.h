#pragma once
// One printed page: the picture of the active window, drawn by the frame.
#include <wx/bitmap.h>
#include <wx/print.h>

class CMainFrame;

class CKymPrintout : public wxPrintout
{
public:
    CKymPrintout(CMainFrame* frame, const wxBitmap& picture, const wxString& title);

    bool OnBeginDocument(int startPage, int endPage) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    CMainFrame* m_frame;
    wxBitmap m_picture;
    int m_min_page = 1;
    int m_max_page = 1;
    int m_first_page = 1;
    int m_last_page = 1;
};
