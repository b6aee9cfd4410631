#pragma once
// The gas calibration's dialogs for the document: the calibration dialog, the
// question whether to redo an out-of-range calibration and the check list.
#include "document/VgfDocument.h"

class CGasCalibrationDialogs : public CVgfDocument::IGasCalibrationUi
{
public:
    bool RunCalibrationDialog(wxWindow* parent, CDisplayChannel& o2, CDisplayChannel& co2,
                              CVgfDocument::GasCalibrationPoints& points) override;
    bool AskRedoOutOfRange() override;
    void ShowGasCheckList(wxWindow* parent) override;
};
