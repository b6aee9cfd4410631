#pragma once
// The live biofeedback panel: the value of the biofeedback source as a bar that
// grows up or down from a zero line, grey within the tolerance and coloured
// beyond it, the value as a line of text above the bar and the score in large
// type below it. Everything it shows comes from one biofeedback score channel
// (function 24, sub-type 0): its first source is the bar's channel, param1 the
// tolerance, param2 the range (the value that fills half the bar) and the first
// two extra values the colours above and below the band.
//
// The links to the channels point into the data module's display channels,
// which it frees and builds anew when the settings change: the panel notes the
// rebuild it linked to and links again, by channel number, before it reads or
// draws anything after another one.
//
// GUI thread only.
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "wx/KeptPicture.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

class CCompChannelSettings;
class CDisplayChannel;
class CVgfDocument;
class wxDC;
class wxMenu;
class wxRegion;

class CBioFeedbackDisplay : public wxWindow
{
public:
    static constexpr int ID_DISPLAY = 11042;
    static constexpr int ID_SETUP = 10000;
    static constexpr int FUNCTION_TYPE = 24;
    static constexpr int FUNCTION_SUB_TYPE = 0;
    // The chart calculation read from both channels: the mean (with no cursor
    // the last displayed sample, while recording the newest one).
    static constexpr int VALUE_CALCULATION = 5;

    CBioFeedbackDisplay(wxWindow* parent, wxWindowID id, CVgfDocument* document, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0);

    // Picks the score channel (asks when there are several), says which one was
    // selected, links its channels and repaints. True when a score channel is
    // linked, false when there is none to show.
    bool SelectChannel();
    // Reads the source value and the score (live while recording) and repaints.
    void UpdateValues(bool recording);

    // ---- The picture's geometry, in whole pixels of a client area W x H ----
    enum class EFill
    {
        High,
        Band,
        Low
    };
    struct SFill
    {
        EFill kind = EFill::Band;
        wxRect rect;
    };
    struct SBarLayout
    {
        wxRect frame;              // the bar's outline; empty when there is no room for a bar
        std::vector<SFill> fills;  // in drawing order, none of zero height
        float value = 0.0f;        // the value as the bar shows it (limited to the range)
        bool scaled = false;       // false: the range gives no scale (0, negative or not a number)
    };
    // The bar for the value: half the bar is the range, the grey band the
    // tolerance either side of the zero line. Without a usable range only the
    // outline is drawn and the value is left as it is.
    static SBarLayout ComputeLayout(int width, int height, float value, float tolerance, float range);
    // The bar's rows whose colour differs between two layouts of one outline
    // (the outline's width, those rows); empty when none does.
    static wxRect ChangedBarRows(const SBarLayout& from, const SBarLayout& to);
    // A colour kept as 0x00BBGGRR in a double; `fallback` when it is not one.
    static wxColour DecodeColour(double stored, const wxColour& fallback);

    // The whole picture into a device context of the client size (the paint's work).
    // `update`: the part of the window being repainted (none: all of it).
    void Draw(wxDC& dc, const wxRegion* update = nullptr);
    // The picture at the client size.
    wxBitmap Render();

    // ---- The context menu ----
    // "Setup..."; the caller owns it.
    wxMenu* BuildMenu() const;
    // Receives the menu in place of popping it up (a popped-up menu holds the
    // event loop until chosen).
    void SetMenuPopupHook(std::function<void(wxMenu&)> hook) { m_menu_popup_hook = std::move(hook); }

    // Called in each drawing once its background is drawn, before its bar and
    // texts (tests look at the screen there).
    void SetBackgroundDrawnHook(std::function<void()> hook) { m_background_drawn_hook = std::move(hook); }

    // ---- State (the frame, tests and benchmarks read it) ----
    int GetChannel() const { return m_channel; }
    float GetScore() const { return m_score; }
    float GetValue() const { return m_value; }
    float GetRange() const { return m_range; }
    float GetTolerance() const { return m_tolerance; }
    CDisplayChannel* GetScoreChannel();
    CDisplayChannel* GetValueChannel();
    CCompChannelSettings* GetSettings();
    const wxColour& GetHighColour() const { return m_high_colour; }
    const wxColour& GetBandColour() const { return m_band_colour; }
    const wxColour& GetLowColour() const { return m_low_colour; }
    int GetPaintCount() const { return m_paints; }

    // Marks what must be drawn again into the kept picture (all of it without `rect`).
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // Handlers (public so that tests can drive them as the toolkit does).
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnSetup(wxCommandEvent& event);

private:
    // Links the score channel of that number, its definition and its source;
    // none when the number has no display channel or is no longer a score channel.
    void LinkChannel(int number);
    void ClearLinks();
    // Links again after the data module rebuilt its channels.
    void RelinkIfRebuilt();
    // The bar's tolerance, range and colours as the definition holds them now.
    struct SBarLook
    {
        float tolerance = 0.0f;
        float range = 0.0f;
        wxColour high;
        wxColour low;
        bool SameAs(const SBarLook& other) const;
    };
    SBarLook CurrentLook() const;
    SBarLook PaintedLook() const { return {m_tolerance, m_range, m_high_colour, m_low_colour}; }
    wxString ValueText() const;
    wxString ScoreText() const;
    // Where the value line's text stands (centred in its line).
    wxRect ValueTextRect(const wxString& text) const;
    wxSize ValueTextExtent(const wxString& text) const;

    CVgfDocument* m_doc = nullptr;
    float m_score = 0.0f;
    float m_value = 0.0f;
    float m_range = 5.0f;
    float m_tolerance = 1.0f;
    CDisplayChannel* m_score_channel = nullptr;
    CDisplayChannel* m_value_channel = nullptr;
    CCompChannelSettings* m_settings = nullptr;
    int m_channel = -1;
    // The channel the links belong to (a cancelled choice clears m_channel but
    // keeps showing it) and the rebuild of the channels they came from.
    int m_linked_channel = -1;
    uint32_t m_linked_generation = 0;
    wxColour m_high_colour{0, 255, 0};
    wxColour m_band_colour{192, 192, 192};
    wxColour m_low_colour{255, 0, 0};
    std::function<void(wxMenu&)> m_menu_popup_hook;
    std::function<void()> m_background_drawn_hook;
    wxFont m_score_font;
    // The texts of the last paint: what a partial repaint must cover again.
    wxString m_painted_value;
    wxRect m_painted_value_rect;
    // The last text measured in the window's font.
    mutable wxString m_measured_text;
    mutable wxFont m_measured_font;
    mutable wxSize m_measured_extent;
    wxString m_painted_score;
    SBarLayout m_painted_bar;
    // A number's text, made again only when the number changes (the update and
    // its paint both ask for it).
    struct SNumberText
    {
        wxString text;
        uint32_t bits = 0;
        template <class Make>
        const wxString& For(float number, Make make)
        {
            const auto numberBits = std::bit_cast<uint32_t>(number);
            if (text.empty() || numberBits != bits)
            {
                text = make();
                bits = numberBits;
            }
            return text;
        }
    };
    mutable SNumberText m_value_text;
    mutable SNumberText m_score_text;
    int m_paints = 0;
    // Its native window is drawn straight to the screen.
    CKeptPicture m_picture;

    wxDECLARE_EVENT_TABLE();
};
