/*
 * Answers the document's gas calibration requests with modal dialogs, each living only for its
 * call, so that the document itself opens no window.
 */
#include "calibration/GasCalibrationDialogs.h"
#include "shared/DialogParent.h"

#include "calibration/GasUnitsCalDialog.h"
#include "shared/HtmlMsgDialog.h"

#include <wx/msgdlg.h>

bool CGasCalibrationDialogs::RunCalibrationDialog(wxWindow* parent, CDisplayChannel& o2, CDisplayChannel& co2,
                                                  CVgfDocument::GasCalibrationPoints& points)
{
    CGasUnitsCalDialog dialog(parent);
    dialog.SetChannelData(&o2, &co2);
    // The points are read only after OK; Cancel leaves the caller's structure untouched. False
    // therefore means cancelled or an entry that is not a number.
    return dialog.ShowModal() == wxID_OK && dialog.GetCalibrationPoints(points);
}

bool CGasCalibrationDialogs::AskRedoOutOfRange()
{
    return wxMessageBox(CVgfDocument::GetGasOutOfRangeQuestion(), _("Gas Calibration"), wxYES_NO | wxICON_WARNING,
                        DialogParent())
           == wxYES;
}

void CGasCalibrationDialogs::ShowGasCheckList(wxWindow* parent)
{
    CHtmlMsgDialog dialog(parent, 10011, _("Gas Calibration"), wxDefaultPosition, wxSize(500, 400));
    dialog.SetPage(CVgfDocument::GetGasCheckListHtml());
    dialog.ShowModal();
}
