#pragma once
// The two rows the spectral EMG set-ups share: the window-length list (seven
// lengths, each labelled with the frequency resolution it gives) and the
// moving-average points. The list remembers the length of each line, so what
// is stored never depends on the language.
#include <vector>

class CCompChannelSettings;
class wxChoice;
class wxFlexGridSizer;
class wxSpinCtrl;
class wxWindow;

class CEmgWindowLengthList
{
public:
    // Adds the rows "Window Length" and "Moving Average Points" to a grid of two
    // columns: the list (one second selected) and the points (1000).
    void CreateRows(wxWindow* parent, wxFlexGridSizer& grid, int lengthId, int pointsId);
    // Length from parameter 1, points from parameter 2 (truncated).
    void Show(const CCompChannelSettings& definition);
    // Parameters 1 and 2 from the rows; no line selected keeps parameter 1.
    void Read(CCompChannelSettings& definition) const;

    // Fills the list and selects the stored length. A positive length that is
    // none of the seven gets a line of its own, so that OK keeps it and the
    // user sees it; a length of no use (0, negative, not a number) selects
    // the one-second line that a new channel has.
    void Fill(wxChoice& list, double stored);
    // The length of the selected line; `fallback` without a selection.
    double Selected(const wxChoice& list, double fallback) const;

private:
    std::vector<double> m_lengths;
    wxChoice* m_list = nullptr;
    wxSpinCtrl* m_points = nullptr;
};
