// The marks bar of the main recording window: the mark text box with its
// preset list, the Mark button and its Marks menu, the mark channel, typed
// characters, and the labels of the marks without channel below the charts,
// which the user drags onto a chart, edits or deletes. What is marked and
// where is the marks bar logic's (CMarksBar); this file is the window's side.
#include "mainwin/ProMainWindow.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "shared/UiScale.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MarksBar.h"
#include "charts/KymChGraph.h"
#include "mainwin/MultiButton.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <algorithm>
#include <wx/generic/dragimgg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

namespace
{
// Both the empty Mark box and a label's Edit ask with OK and Cancel: Escape
// or Cancel must leave the marks as they were.
bool AskMarkText(wxWindow* parent, wxString& text)
{
    wxTextEntryDialog dialog(parent, _("Please enter the Mark text"), _("Edit Mark Text"), text,
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The caller's text is written only after OK, so on Cancel it still holds what was passed in.
    text = dialog.GetValue();
    return true;
}
} // namespace

void CProMainWindow::BindMarksBar()
{
    // The bar gets its dialogs as callbacks that capture this window, so it must not call them
    // once the window is gone. The bindings below are made even without a bar, which is why the
    // handlers test m_marks_bar themselves.
    if (m_marks_bar)
    {
        m_marks_bar->m_ask_mark_text = [this](wxString& text) { return AskMarkText(this, text); };
        m_marks_bar->m_ask_edit_text = m_marks_bar->m_ask_mark_text;
        m_marks_bar->m_show_message = [this](const wxString& text) {
            wxMessageBox(text, _("Message"), wxOK, this);
        };
        // wxGetTextFromUser returns an empty text on Cancel too, so the bar cannot tell Cancel
        // from an empty entry.
        m_marks_bar->m_ask_filter = [this] {
            return wxGetTextFromUser(_("Find Marks Containing:"), _("Marks filter"), wxEmptyString, this);
        };
        m_marks_bar->m_ask_delete = [this] {
            return wxMessageBox(_("Are you sure you want to delete the Mark?"), _("Delete Marks"),
                                wxYES_NO | wxICON_QUESTION, this) == wxYES;
        };
    }
    Bind(wxEVT_MULTIBUTTON_DROPDOWN, &CProMainWindow::OnMarksDropDown, this, ID_MARK_BUTTON);
    for (int id : {CMarksBar::ID_ADD_PRESET, CMarksBar::ID_DELETE_PRESET, CMarksBar::ID_FILTER,
                   CMarksBar::ID_RESET_LOCATIONS})
        Bind(wxEVT_MENU, &CProMainWindow::OnMarksMenuCommand, this, id);
    // 11682 is "Add to Mark Presets" (bound above), never a mark of the list.
    Bind(wxEVT_MENU, &CProMainWindow::OnGoToMark, this, CMarksBar::ID_FIRST_GOTO_MARK,
         CMarksBar::ID_FIRST_GOTO_MARK + CMarksBar::MAX_LISTED_MARKS - 1);
    // This binds the whole id range from Edit to Delete. OnLabelCommand treats every id other than
    // ID_LABEL_EDIT as a deletion, so no other command may get an id in between.
    Bind(wxEVT_MENU, &CProMainWindow::OnLabelCommand, this, CMarksBar::ID_LABEL_EDIT, CMarksBar::ID_LABEL_DELETE);
    Bind(wxEVT_CHAR, &CProMainWindow::OnCharTyped, this);
    // Motion and release are taken from the chart host, not from the label: the drag image is
    // started with the host as its window and captures the mouse for it.
    for (auto type : {wxEVT_MOTION, wxEVT_LEFT_UP})
        m_chart_host->Bind(type, &CProMainWindow::OnHostMouse, this);
}

// ---- the box and the Mark button

void CProMainWindow::AddMarkFromBar()
{
    if (!m_marks_bar)
        return;
    bool redraw = false;
    // The box is emptied only when the bar reports success; otherwise the typed text stays for
    // another try.
    if (m_marks_bar->AddMarkFromBar(m_mark_text->GetValue(), m_recording_state, m_display_paused, redraw))
        m_mark_text->SetValue(wxEmptyString);
    if (redraw)
    {
        // This only requests a drawing. DrawGraph clears the flag, and waking the idle processing
        // keeps the request from waiting for the next user event.
        m_redraw_needed = true;
        wxWakeUpIdle();
    }
    m_mark_text->SetFocus();
}

// The redraw request and the return value are independent: the bar can ask for a redraw even when
// the result is false.
bool CProMainWindow::EditMarkText(wxString& text)
{
    if (!m_marks_bar)
        return false;
    bool redraw = false;
    const bool placed = m_marks_bar->EditMarkText(text, m_recording_state, m_display_paused, redraw);
    if (redraw)
    {
        m_redraw_needed = true;
        wxWakeUpIdle();
    }
    return placed;
}

void CProMainWindow::OnMarkCommand(wxCommandEvent&)
{
    AddMarkFromBar();
}

void CProMainWindow::UpdatePresetMarkDropdown()
{
    WriteDiagnosticLog(wxT("CProMainWindow::UpdatePresetMarkDropdown() entered"));
    if (!m_doc)
        return;
    // The typed text stays: refilling the list must not take it away.
    const wxString typed = m_mark_text->GetValue();
    // Clear on a combo box empties its text field along with the list, so the text has to be read
    // before this call and put back after the refill.
    m_mark_text->Clear();
    for (const wxString& preset : m_doc->GetPresetMarks())
        m_mark_text->Append(preset);
    // Unlike SetValue, ChangeValue sends no text event, so a refill does not look like typing.
    m_mark_text->ChangeValue(typed);
    WriteDiagnosticLog(wxT("   UpdatePresetMarkDropdown : exited\n"));
}

void CProMainWindow::OnMarksDropDown(wxCommandEvent&)
{
    if (!m_marks_bar)
        return;
    // PopupMenu does not take ownership of the menu and returns only once it is closed, so the
    // pointer may delete it at the end of this method.
    std::unique_ptr<wxMenu> menu(m_marks_bar->BuildMarksMenu(m_recording_state == STATE_IDLE));
    PopupMenu(menu.get());
}

void CProMainWindow::OnMarksMenuCommand(wxCommandEvent& event)
{
    if (!m_marks_bar || !m_doc)
        return;
    switch (event.GetId())
    {
    case CMarksBar::ID_ADD_PRESET:
    {
        const wxString text = m_mark_text->GetValue();
        // The box is emptied before the refill because UpdatePresetMarkDropdown puts back whatever
        // text it finds there.
        m_mark_text->ChangeValue(wxEmptyString);
        m_marks_bar->AddPreset(text);
        UpdatePresetMarkDropdown();
        break;
    }
    case CMarksBar::ID_DELETE_PRESET:
        // The selection has to be read before the refill, which drops it. The list is filled in
        // the order of GetPresetMarks, so a position in the list is also the position of the
        // preset.
        m_marks_bar->DeletePreset(m_mark_text->GetSelection());
        UpdatePresetMarkDropdown();
        break;
    case CMarksBar::ID_FILTER:
        m_marks_bar->AskFilter();
        break;
    case CMarksBar::ID_RESET_LOCATIONS:
        m_doc->ResetMarkLocations();
        m_redraw_needed = true;
        wxWakeUpIdle();
        break;
    default:
        break;
    }
}

void CProMainWindow::OnGoToMark(wxCommandEvent& event)
{
    if (!m_marks_bar || !m_marks_bar->GoToMark(event.GetId(), m_recording_state == STATE_IDLE))
        return;
    m_redraw_needed = true;
    // The frame redraws its active window with the moved display.
    wxCommandEvent redraw(wxEVT_REDRAW, -1);
    // A command event climbs from this window to its parents, which is how it can reach the frame;
    // ProcessWindowEvent returns after it has been handled.
    redraw.SetEventObject(this);
    ProcessWindowEvent(redraw);
    wxWakeUpIdle();
}

void CProMainWindow::OnMarkChannelButton(wxCommandEvent&)
{
    if (!m_marks_bar)
        return;
    std::unique_ptr<wxMenu> menu(m_marks_bar->BuildMarkChannelMenu());
    if (menu)
        PopupMenu(menu.get());
}

void CProMainWindow::OnMarkChannelChosen(wxCommandEvent& event)
{
    if (m_marks_bar)
        m_mark_channel_button->SetLabel(m_marks_bar->ChooseMarkChannel(event.GetId()));
}

// Characters typed while the window has the focus go into the mark box.
void CProMainWindow::OnCharTyped(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    // Keys without a character and control codes such as Tab (9), Enter (13) or Escape (27) are
    // passed on, as are combinations with Ctrl or Alt. Shift does not count for HasModifiers, so
    // capitals are accepted.
    if (c == WXK_NONE || c < WXK_SPACE || c == WXK_DELETE || event.HasModifiers())
    {
        event.Skip();
        return;
    }
    m_mark_text->SetValue(m_mark_text->GetValue() + wxString(c));
    m_mark_text->SetFocus();
    // This must follow SetFocus: taking the focus selects the whole text, and the next typed
    // character would replace it.
    m_mark_text->SetInsertionPointEnd();
}

// ---- labels of the marks without channel

void CProMainWindow::PlaceMarkLabels()
{
    // Label windows are created on first need and reused. Label i shows the mark m_label_marks[i],
    // and only indices below m_shown_label_count are valid. If three places shrink to one, the
    // count becomes 1 and the last loop hides labels 1 and 2.
    m_shown_label_count = 0;
    if (!m_marks_bar || !m_doc)
        return;
    const std::vector<CMarksBar::LabelPlace> places = m_marks_bar->PlaceMarkLabels(
        m_chart_host->GetClientSize().GetWidth(), GetGraphLeft(), m_mark_strip->GetPosition());
    for (const CMarksBar::LabelPlace& place : places)
    {
        const size_t i = static_cast<size_t>(m_shown_label_count);
        // Places beyond the fixed number of label slots get no label.
        if (i >= m_mark_labels.size())
            break;
        if (!m_mark_labels[i])
        {
            // The id carries the slot index, which OnLabelMouse gets back by subtracting
            // ID_FIRST_MARK_LABEL. The host is the parent and destroys the label.
            m_mark_labels[i] = new wxStaticText(m_chart_host, CMarksBar::ID_FIRST_MARK_LABEL + static_cast<int>(i),
                                                wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                                wxT("staticText"));
            for (auto type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN})
                m_mark_labels[i]->Bind(type, &CProMainWindow::OnLabelMouse, this);
            m_mark_label_count = m_shown_label_count + 1;
        }
        wxStaticText* label = m_mark_labels[i];
        label->SetLabel(place.m_text);
        label->SetSize(label->GetBestSize());
        label->Move(place.m_position);
        label->Show();
        label->Raise();
        m_label_marks[i] = place.m_mark_index;
        ++m_shown_label_count;
    }
    for (size_t i = static_cast<size_t>(m_shown_label_count); i < m_mark_labels.size(); ++i)
        if (m_mark_labels[i] && !(m_dragging_label && static_cast<int>(i) == m_selected_label))
            m_mark_labels[i]->Hide();
}

int CProMainWindow::GetGraphLeft() const
{
    // Each GetPosition is relative to the parent window, so the offsets of panel, sash window and
    // chart are added up to host coordinates: 10 + 0 + 50 gives 60. Without a created chart the
    // panel's own x is used.
    int left = m_chart_panel->GetPosition().x;
    if (m_chart_panel->GetCreatedCount() > 0)
        left += m_chart_panel->GetSashWindow(0)->GetPosition().x + m_chart_panel->GetChart(0)->GetPosition().x;
    return left;
}

int CProMainWindow::GetShownMarkLabelCount() const
{
    return m_shown_label_count;
}

void CProMainWindow::OnLabelMouse(wxMouseEvent& event)
{
    event.Skip();
    auto* label = dynamic_cast<wxStaticText*>(event.GetEventObject());
    if (!label)
        return;
    const int i = label->GetId() - CMarksBar::ID_FIRST_MARK_LABEL;
    if (i < 0 || i >= m_shown_label_count)
        return;
    if (event.RightDown())
    {
        // The menu command carries no label, so the index is kept here for OnLabelCommand.
        m_selected_label = i;
        wxMenu menu;
        menu.Append(CMarksBar::ID_LABEL_EDIT, _("Edit"));
        menu.Append(CMarksBar::ID_LABEL_DELETE, _("Delete"));
        PopupMenu(&menu);
        return;
    }
    // Left button: the label follows the mouse up and down until it is let go.
    m_selected_label = i;
    m_grab_offset = event.GetPosition();
    // The press is converted from label to host coordinates: a label at (100, 40) pressed at (5,
    // 3) gives (105, 43).
    m_drag_origin = label->GetPosition() + m_grab_offset;
    m_drag_image = std::make_unique<wxGenericDragImage>(label->GetLabel(), wxCursor(wxCURSOR_HAND));
    if (!m_drag_image->BeginDrag(m_grab_offset, m_chart_host, m_chart_host))
    {
        m_drag_image.reset();
        m_selected_label = -1;
        return;
    }
    m_dragging_label = true;
    label->Hide();
    m_drag_image->Move(m_drag_origin);
    m_drag_image->Show();
}

void CProMainWindow::OnHostMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!m_dragging_label || !m_drag_image)
        return;
    if (event.Dragging())
        m_drag_image->Move(wxPoint(m_drag_origin.x, event.GetPosition().y));
    else if (event.LeftUp())
        EndLabelDrag(event.GetPosition() - m_grab_offset);
}

void CProMainWindow::EndLabelDrag(const wxPoint& hostPoint)
{
    // Host coordinates of the label's corner are expected, not of the mouse. With the origin (105,
    // 43) and grab offset (5, 3), a release at (130, 90) arrives as (125, 87), and the mark is
    // dropped at (100, 87).
    m_dragging_label = false;
    if (m_drag_image)
    {
        m_drag_image->Hide();
        // EndDrag releases the mouse capture, so it has to run before the image is destroyed.
        m_drag_image->EndDrag();
        m_drag_image.reset();
    }
    SetCursor(wxNullCursor);
    const int label = m_selected_label;
    m_selected_label = -1;
    // Marks move only up and down: the drop keeps the label's own x.
    DropMarkLabel(label, wxPoint(m_drag_origin.x - m_grab_offset.x, hostPoint.y));
    WriteDiagnosticLog(wxT("Finished Dragging Mark \n"));
}

void CProMainWindow::DropMarkLabel(int label, const wxPoint& hostPoint)
{
    // A redraw during the drag can shorten the list, so the index is checked again: label 2 is
    // refused once only two are shown.
    if (m_marks_bar && label >= 0 && label < m_shown_label_count)
    {
        // The point from the chart host panel into the chart panel.
        const wxPoint panelPoint = hostPoint - m_chart_panel->GetPosition();
        const int result =
            m_marks_bar->DropMark(m_label_marks[static_cast<size_t>(label)], *m_chart_panel, panelPoint);
        // A drop outside the charts is no error to report; other nonzero results go to the status
        // line.
        if (result != 0 && result != CMainChartPanel::HIT_NO_CHART)
            ShowStatusText(GetErrorText(result));
    }
    // The redraw is requested even after a refused drop, because the label was hidden when the
    // drag began and PlaceMarkLabels has to show it again.
    m_redraw_needed = true;
    wxWakeUpIdle();
}

void CProMainWindow::OnLabelCommand(wxCommandEvent& event)
{
    const int label = m_selected_label;
    m_selected_label = -1;
    if (event.GetId() == CMarksBar::ID_LABEL_EDIT)
        EditMarkLabel(label);
    else
        DeleteMarkLabel(label);
}

void CProMainWindow::EditMarkLabel(int label)
{
    if (m_marks_bar && label >= 0 && label < m_shown_label_count)
        m_marks_bar->EditLabelMark(m_label_marks[static_cast<size_t>(label)]);
    m_redraw_needed = true;
    wxWakeUpIdle();
}

void CProMainWindow::DeleteMarkLabel(int label)
{
    // Unlike after an edit, a redraw is requested only if the bar really deleted the mark.
    if (m_marks_bar && label >= 0 && label < m_shown_label_count &&
        m_marks_bar->DeleteLabelMark(m_label_marks[static_cast<size_t>(label)]))
    {
        m_redraw_needed = true;
        wxWakeUpIdle();
    }
}

void CProMainWindow::StepComboSelection(bool back)
{
    if (!m_mark_text)
        return;
    // The insertion point is read before the focus changes, since that moves it.
    const long point = m_mark_text->GetInsertionPoint();
    const long last = m_mark_text->GetLastPosition();
    // Taking the focus selects the whole text: the point is placed after it.
    if (wxWindow::FindFocus() != m_mark_text)
        m_mark_text->SetFocus();
    // The step is clamped to the text: back from 0 stays at 0, and forward from 5 in a text of
    // five characters stays at 5.
    m_mark_text->SetInsertionPoint(back ? std::max(0L, point - 1) : std::min(last, point + 1));
}
