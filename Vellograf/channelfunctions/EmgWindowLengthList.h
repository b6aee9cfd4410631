#pragma once
// The window-length list of the spectral EMG set-ups: seven lengths, each
// labelled with the frequency resolution it gives. The list remembers the
// length of each line, so what is stored never depends on the language.
#include <vector>

class wxChoice;

class CEmgWindowLengthList
{
public:
    // Fills the list and selects the stored length. A positive length that is
    // none of the seven gets a line of its own, so that OK keeps it and the
    // user sees it; a length of no use (0, negative, not a number) selects
    // the one-second line that a new channel has.
    void Fill(wxChoice& list, double stored);
    // The length of the selected line; `fallback` without a selection.
    double Selected(const wxChoice& list, double fallback) const;

private:
    std::vector<double> m_lengths;
};
