#pragma once
// The least size GTK draws a control in: its minimum request, which can be
// more than the toolkit's best size for it (a spin button's entry and both its
// buttons with their padding). Given less, GTK complains on stderr and draws
// the control cut off.
#include <wx/gdicmn.h>
#include <wx/window.h>

// wxDefaultSize when the toolkit cannot say.
wxSize ToolkitLeastSize(const wxWindow* window);

// Raises the window's minimum size (what its sizer gives it at least) to the
// toolkit's least size, where it is smaller.
void KeepToolkitLeastSize(wxWindow* window);

// Raises the minimum sizes of the spin controls inside `root` (hidden ones
// too) to GTK's least size: the toolkit's best size for one can be less (GTK
// makes room for every digit of its range, and both buttons), and GTK cannot
// draw one in less. Their least size is final only once the window has all
// its fonts and ranges, just before it is first shown. True when one changed.
bool KeepToolkitLeastSizes(wxWindow* root);

// Lays out the pages of the notebooks inside `root` at least at their best
// sizes, and its scrolled windows over at least their contents, ahead of the
// window's first showing: until the toolkit gives them their sizes, pages keep
// a small stand-in size, and GTK's first sizing of the window would meet their
// controls squeezed into it.
void LayOutPagesAtBestSize(wxWindow* root);

