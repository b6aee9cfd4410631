#include "displays/BioFeedbackDisplay.h"
#include "shared/DialogParent.h"

#include "analysis/CompChannelSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "document/VgfDocument.h"
#include "wx/PaintApart.h"

#include <wx/choicdlg.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// clang-format off
wxBEGIN_EVENT_TABLE(CBioFeedbackDisplay, wxWindow)
    EVT_SIZE(CBioFeedbackDisplay::OnSize)
    EVT_LEFT_DOWN(CBioFeedbackDisplay::OnMouseDown)
    EVT_RIGHT_DOWN(CBioFeedbackDisplay::OnMouseDown)
    EVT_MENU(CBioFeedbackDisplay::ID_SETUP, CBioFeedbackDisplay::OnSetup)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Room above the bar for the value line and below it for the score.
constexpr int VALUE_LINE_HEIGHT = 15;
constexpr int SCORE_LINE_HEIGHT = 35;
constexpr int TEXT_ROOM = 50;
constexpr int FRAME_PEN = 2;

bool IsScoreDefinition(const CCompChannelSettings* definition)
{
    return definition && definition->m_functionType == CBioFeedbackDisplay::FUNCTION_TYPE &&
           definition->m_functionOption == CBioFeedbackDisplay::FUNCTION_SUB_TYPE;
}

// A rectangle of the fill column between two rows (top included), or none.
void AddFill(std::vector<CBioFeedbackDisplay::SFill>& fills, CBioFeedbackDisplay::EFill kind, int left, int width,
             int top, int height)
{
    if (height > 0 && width > 0)
        fills.push_back({kind, wxRect(left, top, width, height)});
}
} // namespace

CBioFeedbackDisplay::CBioFeedbackDisplay(wxWindow* parent, wxWindowID id, CVgfDocument* document, const wxPoint& pos,
                                         const wxSize& size, long style)
    : m_doc(document),
      // Made once: looking a face up (and finding a stand-in where Tahoma is
      // missing) at every paint would cost more than the picture itself.
      m_score_font(16, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxT("Tahoma"))
{
    // Every pixel comes from the paint: nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style, wxT("panel"));
    Bind(wxEVT_PAINT, &CBioFeedbackDisplay::OnPaint, this);
    // Thirty frames a second while recording: drawing the floating frame's title
    // bar and the docking manager's paint beneath each would cost more than it.
    PaintApartFromParents(this);
}

// ---------------------------------------------------------------- channel

void CBioFeedbackDisplay::ClearLinks()
{
    m_score_channel = nullptr;
    m_value_channel = nullptr;
    m_settings = nullptr;
}

void CBioFeedbackDisplay::LinkChannel(int number)
{
    ClearLinks();
    m_linked_channel = number;
    m_linked_generation = DisplayState().m_channel_generation;
    if (!m_doc || number < 0)
        return;
    m_score_channel = m_doc->FindDsplChannelByMappedIndex(number);
    CCompChannelSettings* definition = m_score_channel ? m_score_channel->GetCompSettings() : nullptr;
    // A number that now names another kind of channel shows nothing.
    if (!IsScoreDefinition(definition))
    {
        m_score_channel = nullptr;
        return;
    }
    m_settings = definition;
    const int source = definition->GetSource(1);
    m_value_channel = source >= 0 ? m_doc->FindDsplChannelByMappedIndex(source) : nullptr;
}

void CBioFeedbackDisplay::RelinkIfRebuilt()
{
    if (m_linked_generation == DisplayState().m_channel_generation)
        return;
    if (m_linked_channel >= 0)
        LinkChannel(m_linked_channel);
    else
    {
        ClearLinks();
        m_linked_generation = DisplayState().m_channel_generation;
    }
}

CDisplayChannel* CBioFeedbackDisplay::GetScoreChannel()
{
    RelinkIfRebuilt();
    return m_score_channel;
}

CDisplayChannel* CBioFeedbackDisplay::GetValueChannel()
{
    RelinkIfRebuilt();
    return m_value_channel;
}

CCompChannelSettings* CBioFeedbackDisplay::GetSettings()
{
    RelinkIfRebuilt();
    return m_settings;
}

bool CBioFeedbackDisplay::SelectChannel()
{
    std::map<int, wxString> titles;
    if (m_doc)
        m_doc->GetChannelTitleMap(titles);
    std::vector<int> numbers;
    wxArrayString names;
    for (const auto& [number, title] : titles)
    {
        CDisplayChannel* channel = m_doc->FindDsplChannelByMappedIndex(number);
        if (channel && IsScoreDefinition(channel->GetCompSettings()))
        {
            numbers.push_back(number);
            names.Add(title);
        }
    }
    if (numbers.size() == 1)
        m_channel = numbers.front();
    else if (numbers.size() > 1)
    {
        wxSingleChoiceDialog choice(DialogParent(this), _("Select the BioFeedback Channel"),
                                    _("BioFeedback") + wxT(" ") + _("Channel"), names);
        choice.SetSelection(0);
        m_channel = choice.ShowModal() == wxID_OK && choice.GetSelection() >= 0
                        ? numbers[static_cast<size_t>(choice.GetSelection())]
                        : -1;
    }
    // With no score channel left an earlier choice stays linked, but the user is
    // told the truth: there is none to select.
    if (m_channel < 0 || numbers.empty())
        wxMessageBox(_("No BioFeedback Score Channels Detected"), _("Message"), wxOK | wxCENTRE, DialogParent(this));
    else
        wxMessageBox(_("BioFeedback") + wxT(" ") + _("Channel") + wxT(": ") + titles[m_channel] + wxT(" ") +
                         _("selected"),
                     _("Message"), wxOK | wxCENTRE, DialogParent(this));
    // A cancelled choice keeps what is shown.
    if (m_channel >= 0)
        LinkChannel(m_channel);
    Refresh();
    return m_channel >= 0 && !numbers.empty();
}

void CBioFeedbackDisplay::UpdateValues(bool recording)
{
    RelinkIfRebuilt();
    if (!m_value_channel)
        return;
    wxString label;
    m_value = m_value_channel->CalculateFunctionValue(recording, VALUE_CALCULATION, label, 0);
    if (m_score_channel)
        m_score = m_score_channel->CalculateFunctionValue(recording, VALUE_CALCULATION, label, 0);
    // At the recording's frame rate only the bar and the value's text change (the
    // score now and then): repainting just the bar's rows that change and the
    // text keeps each frame small.
    const wxSize size = GetClientSize();
    const SBarLook look = CurrentLook();
    const SBarLayout bar = ComputeLayout(size.x, size.y, m_value, look.tolerance, look.range);
    if (m_painted_value.empty() || bar.frame.IsEmpty() || bar.frame != m_painted_bar.frame ||
        !look.SameAs(PaintedLook()) || ScoreText() != m_painted_score)
    {
        Refresh();
        return;
    }
    wxRect dirty = ChangedBarRows(m_painted_bar, bar);
    dirty.Union(m_painted_value_rect);
    dirty.Union(ValueTextRect(ValueText()));
    RefreshRect(dirty, false);
}

bool CBioFeedbackDisplay::SBarLook::SameAs(const SBarLook& other) const
{
    // As the layout sees them: a tolerance or range that is no number is the same as another.
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(tolerance, other.tolerance) && same(range, other.range) && high == other.high && low == other.low;
}

CBioFeedbackDisplay::SBarLook CBioFeedbackDisplay::CurrentLook() const
{
    SBarLook look = PaintedLook();
    if (!m_settings)
        return look;
    look.tolerance = static_cast<float>(m_settings->GetParameter(1));
    look.range = static_cast<float>(m_settings->GetParameter(2));
    const std::vector<double>& extras = m_settings->m_extraParameters;
    if (extras.size() >= 2)
    {
        look.high = DecodeColour(extras[0], m_high_colour);
        look.low = DecodeColour(extras[1], m_low_colour);
    }
    return look;
}

wxString CBioFeedbackDisplay::ValueText() const
{
    return m_value_text.For(
        m_value, [this] { return _("Value") + wxString::Format(wxT(" = %g"), static_cast<double>(m_value)); });
}

wxString CBioFeedbackDisplay::ScoreText() const
{
    return m_score_text.For(m_score,
                            [this] { return wxString::Format(wxT("Score = %.0f"), static_cast<double>(m_score)); });
}

wxSize CBioFeedbackDisplay::ValueTextExtent(const wxString& text) const
{
    // Each frame measures its new text once, for the repaint and the paint alike.
    if (text != m_measured_text || GetFont() != m_measured_font)
    {
        m_measured_text = text;
        m_measured_font = GetFont();
        m_measured_extent = GetTextExtent(text);
    }
    return m_measured_extent;
}

wxRect CBioFeedbackDisplay::ValueTextRect(const wxString& text) const
{
    const wxSize size = GetClientSize();
    const wxSize extent = ValueTextExtent(text);
    // Centred in the line, and as high as the text when that is more than the line.
    return wxRect((size.x - extent.x) / 2 - 2, std::min(0, (VALUE_LINE_HEIGHT - extent.y) / 2) - 1, extent.x + 4,
                  std::max(VALUE_LINE_HEIGHT, extent.y) + 2);
}

// ---------------------------------------------------------------- picture

wxColour CBioFeedbackDisplay::DecodeColour(double stored, const wxColour& fallback)
{
    if (!std::isfinite(stored) || stored < 0.0 || stored > static_cast<double>(0xFFFFFFu))
        return fallback;
    const auto bgr = static_cast<uint32_t>(stored);
    return wxColour(static_cast<unsigned char>(bgr & 0xFFu), static_cast<unsigned char>((bgr >> 8) & 0xFFu),
                    static_cast<unsigned char>((bgr >> 16) & 0xFFu));
}

CBioFeedbackDisplay::SBarLayout CBioFeedbackDisplay::ComputeLayout(int width, int height, float value, float tolerance,
                                                                   float range)
{
    SBarLayout layout;
    layout.value = value;
    const int room = height - TEXT_ROOM;
    const int top = static_cast<int>(room * 0.05 + 20.0);
    const auto barHeight = static_cast<float>(room * 0.9);
    const float half = barHeight * 0.5f;
    const float centre = static_cast<float>(top) + half;
    const int frameLeft = width / 3;
    const int frameWidth = width / 3;
    if (barHeight < 1.0f || frameWidth < 1)
        return layout;
    layout.frame = wxRect(frameLeft, top, frameWidth, static_cast<int>(barHeight));
    // A range of 0 (which the set-up allows) or below gives no scale: the bar stays empty.
    if (!(range > 0.0f) || !std::isfinite(range))
        return layout;
    layout.scaled = true;
    // A tolerance below 0 is no band; one wider than the range never shows
    // beyond it, since the value is limited to the range.
    const float band = std::isfinite(tolerance) ? std::max(tolerance, 0.0f) : 0.0f;
    const auto tolPx = static_cast<int>(std::min(band / range, 1.0f) * half);
    // A value that is no number stands at the zero line; an infinite one at the range.
    float shown = std::isnan(value) ? 0.0f : value;
    shown = std::clamp(shown, -range, range);
    layout.value = shown;
    const auto valPx = static_cast<int>(shown / range * half);
    const int left = frameLeft + FRAME_PEN;
    const int fillWidth = frameWidth - 2 * FRAME_PEN;
    if (shown > band)
    {
        AddFill(layout.fills, EFill::High, left, fillWidth, static_cast<int>(centre - static_cast<float>(valPx)),
                std::abs(valPx) - tolPx);
        AddFill(layout.fills, EFill::Band, left, fillWidth, static_cast<int>(centre - static_cast<float>(tolPx)), tolPx);
    }
    else if (shown < -band)
    {
        AddFill(layout.fills, EFill::Low, left, fillWidth, static_cast<int>(centre + static_cast<float>(tolPx)),
                std::abs(valPx) - tolPx);
        AddFill(layout.fills, EFill::Band, left, fillWidth, static_cast<int>(centre), tolPx);
    }
    else if (shown > 0.0f)
        AddFill(layout.fills, EFill::Band, left, fillWidth, static_cast<int>(centre - static_cast<float>(valPx)), valPx);
    else
        AddFill(layout.fills, EFill::Band, left, fillWidth, static_cast<int>(centre), std::abs(valPx));
    return layout;
}

wxRect CBioFeedbackDisplay::ChangedBarRows(const SBarLayout& from, const SBarLayout& to)
{
    if (from.frame != to.frame)
        return from.frame.Union(to.frame);
    // Fills are drawn in order: the last one over a row gives its colour.
    const auto kindAt = [](const SBarLayout& layout, int y) {
        int kind = -1;
        for (const SFill& fill : layout.fills)
            if (y >= fill.rect.y && y < fill.rect.y + fill.rect.height)
                kind = static_cast<int>(fill.kind);
        return kind;
    };
    int top = -1;
    int bottom = -1;
    for (int y = to.frame.y; y < to.frame.y + to.frame.height; ++y)
        if (kindAt(from, y) != kindAt(to, y))
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return top < 0 ? wxRect() : wxRect(to.frame.x, top, to.frame.width, bottom - top + 1);
}

void CBioFeedbackDisplay::Draw(wxDC& dc, const wxRegion* update)
{
    ++m_paints;
    RelinkIfRebuilt();
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const wxColour background = GetBackgroundColour();
    // A pixel-aligned fill: clearing fills a rectangle that is not one, which the
    // display server draws as trapezoids.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(0, 0, w, h);
    if (m_background_drawn_hook)
        m_background_drawn_hook();
    m_painted_value.clear();
    if (!m_settings)
        return;

    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    m_painted_value = ValueText();
    m_painted_value_rect = ValueTextRect(m_painted_value);
    m_painted_score = ScoreText();
    // Centred in its line, as a centred label would stand.
    const wxSize extent = ValueTextExtent(m_painted_value);
    const wxPoint valueAt((w - extent.x) / 2, (VALUE_LINE_HEIGHT - extent.y) / 2);
    // The device context would measure the text again for its bounding box,
    // which nothing here reads; its graphics context draws it alone.
    if (wxGraphicsContext* graphics = dc.GetGraphicsContext())
        graphics->DrawText(m_painted_value, valueAt.x, valueAt.y);
    else
        dc.DrawText(m_painted_value, valueAt);
    // Laying the large text out is most of a frame's work: not where nothing is repainted.
    const wxRect scoreLine(0, h - SCORE_LINE_HEIGHT, w, SCORE_LINE_HEIGHT);
    if (!update || update->Contains(scoreLine) != wxOutRegion)
    {
        dc.SetFont(m_score_font);
        dc.DrawLabel(m_painted_score, scoreLine, wxALIGN_CENTRE);
    }
    dc.SetFont(GetFont());

    const SBarLook look = CurrentLook();
    m_tolerance = look.tolerance;
    m_range = look.range;
    m_high_colour = look.high;
    m_low_colour = look.low;
    const SBarLayout layout = ComputeLayout(w, h, m_value, m_tolerance, m_range);
    m_painted_bar = layout;
    if (layout.scaled)
        m_value = layout.value;
    if (layout.frame.IsEmpty())
        return;
    // Square corners keep the outline on whole pixels, which the display server
    // fills as rectangles; round ones it draws as trapezoids.
    wxPen outline(*wxBLACK, FRAME_PEN, wxPENSTYLE_SOLID);
    outline.SetJoin(wxJOIN_MITER);
    dc.SetPen(outline);
    // Its inside is the background already.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(layout.frame);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const SFill& fill : layout.fills)
    {
        const wxColour& colour =
            fill.kind == EFill::High ? m_high_colour : (fill.kind == EFill::Low ? m_low_colour : m_band_colour);
        dc.SetBrush(wxBrush(colour));
        dc.DrawRectangle(fill.rect);
    }
}

wxBitmap CBioFeedbackDisplay::Render()
{
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    Draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CBioFeedbackDisplay::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (rect)
        m_picture.MarkStale(*rect);
    else
        m_picture.MarkAllStale();
    wxWindow::Refresh(eraseBackground, rect);
}

void CBioFeedbackDisplay::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    m_picture.Paint(dc, *this, [this](wxDC& into, const wxRegion* stale) { Draw(into, stale); });
}

void CBioFeedbackDisplay::OnSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

// ---------------------------------------------------------------- menu

wxMenu* CBioFeedbackDisplay::BuildMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(ID_SETUP, _("Setup..."));
    return menu;
}

void CBioFeedbackDisplay::OnMouseDown(wxMouseEvent& event)
{
    std::unique_ptr<wxMenu> menu(BuildMenu());
    if (m_menu_popup_hook)
        m_menu_popup_hook(*menu);
    else
        PopupMenu(menu.get(), event.GetPosition());
}

void CBioFeedbackDisplay::OnSetup(wxCommandEvent&)
{
    SelectChannel();
}
