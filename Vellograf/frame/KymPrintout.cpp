/*
 * Connects wxWidgets' printing to the main frame, which supplies the page range and draws each
 * page from the stored picture.
 */
#include "frame/KymPrintout.h"

#include "frame/MainFrame.h"

CKymPrintout::CKymPrintout(CMainFrame* frame, const wxBitmap& picture, const wxString& title)
    : wxPrintout(title), m_frame(frame), m_picture(picture)
{
}

bool CKymPrintout::OnBeginDocument(int startPage, int endPage)
{
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

bool CKymPrintout::HasPage(int page)
{
    // Uses the range last stored by GetPageInfo, or page 1 alone before that.
    return page >= m_min_page && page <= m_max_page;
}

bool CKymPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // Returning false tells wxWidgets to cancel the print job.
    if (!dc || !m_frame)
        return false;
    m_frame->PrintPage(*dc, m_picture, page);
    return true;
}

void CKymPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    // Without a frame the stored values stand, initially 1 for all four.
    if (m_frame)
        m_frame->GetPageInfo(m_min_page, m_max_page, m_first_page, m_last_page);
    *minPage = m_min_page;
    *maxPage = m_max_page;
    *pageFrom = m_first_page;
    *pageTo = m_last_page;
}
