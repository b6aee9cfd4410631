// A spreadsheet of the macro folder (".csv") read by the macros, then walked as a
// running macro walks it: rows at random, cells as text, colours and text styles.
#include "FuzzSupport.h"

#include "macros/MacroSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CMacroSheet sheet;
        if (sheet.ReadFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("sheet.csv", data, size)))
        {
            for (int32_t step = 0; step < 2 * sheet.m_rowCount + 1 && step < 64; ++step)
            {
                sheet.PickRandomSheetRow();
                for (int column = -1; column < 8; ++column)
                {
                    sheet.GetMacroSheetCellText(column);
                    sheet.GetMacroSheetCellColour(column);
                }
                MacroTextStyle style;
                sheet.GetMacroTextStyle(style);
                sheet.GetMacroSheetRow();
            }
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
