#include "journal/MyRichTextCtrl.h"

#include <dlfcn.h>

namespace
{
// GTK's overlay scroll bar over the editor goes off. Its indicator fades in and
// out again after every key, and each frame of the fade repaints a strip of the
// window's full height, for which the editor draws every line on the screen
// again: several times the work of the key itself. A plain scroll bar beside
// the text is only drawn when it moves. Looked up in the running program, which
// the toolkit links against GTK 3; without it the editor keeps the overlay.
void TurnOffOverlayScrolling(wxWindow& window)
{
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void* instance, unsigned long type);
    using SetOverlay = void (*)(void* scrolled, int overlay);
    static const auto type_of = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto is_a = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto set_overlay =
        reinterpret_cast<SetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = window.GetHandle();
    if (widget != nullptr && type_of != nullptr && is_a != nullptr && set_overlay != nullptr &&
        is_a(widget, type_of()) != 0)
        set_overlay(widget, 0);
}
} // namespace

const wxString MyRichTextCtrl::LOCK_PROPERTY = wxT("Lock");

wxIMPLEMENT_DYNAMIC_CLASS(MyRichTextCtrl, wxRichTextCtrl);

MyRichTextCtrl::MyRichTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                               const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : wxRichTextCtrl(parent, id, value, pos, size, style, validator, name)
{
    TurnOffOverlayScrolling(*this);
}

MyRichTextCtrl::~MyRichTextCtrl() = default;

void MyRichTextCtrl::Refresh(bool eraseBackground, const wxRect* rect)
{
    if (rect == nullptr)
    {
        wxRichTextCtrl::Refresh(eraseBackground, nullptr);
        return;
    }
    const wxRect shown = rect->Intersect(wxRect(GetClientSize()));
    if (shown.width > 0 && shown.height > 0)
        wxRichTextCtrl::Refresh(eraseBackground, &shown);
}

long MyRichTextCtrl::LockOf(const wxRichTextObject* object)
{
    if (!object || !object->GetProperties().HasProperty(LOCK_PROPERTY))
        return -1;
    return object->GetProperties().GetPropertyLong(LOCK_PROPERTY);
}

bool MyRichTextCtrl::CanDeleteRange(wxRichTextParagraphLayoutBox& container, const wxRichTextRange& range) const
{
    for (long pos = range.GetStart(); pos < range.GetEnd(); ++pos)
    {
        if (LockOf(container.GetLeafObjectAtPosition(pos)) != -1)
            return false;
    }
    return true;
}

bool MyRichTextCtrl::CanInsertContent(wxRichTextParagraphLayoutBox& container, long pos) const
{
    const long lock1 = LockOf(container.GetLeafObjectAtPosition(pos));
    const long lock2 = pos > 0 ? LockOf(container.GetLeafObjectAtPosition(pos - 1)) : -1;
    if (lock1 != -1 && lock1 == lock2)
        return false;
    if (pos == 0 && lock1 != -1)
        return false;
    return true;
}

void MyRichTextCtrl::PrepareContent(wxRichTextParagraphLayoutBox& container)
{
    if (!m_lockContent)
        return;
    for (wxRichTextObjectList::compatibility_iterator node = container.GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!paragraph)
            continue;
        for (wxRichTextObjectList::compatibility_iterator child = paragraph->GetChildren().GetFirst(); child;
             child = child->GetNext())
            child->GetData()->GetProperties().SetProperty(LOCK_PROPERTY, static_cast<long>(m_lockNumber));
    }
}

wxRichTextObject* MyRichTextCtrl::GetObjectAtCaret()
{
    const wxRichTextRange range = GetSelectionRange();
    if (range.GetStart() != -2 && range.GetEnd() == range.GetStart() + 1)
        return GetFocusObject()->GetLeafObjectAtPosition(range.GetStart());
    return GetFocusObject()->GetLeafObjectAtPosition(GetAdjustedCaretPosition(GetCaretPosition()));
}

wxRichTextTable* MyRichTextCtrl::GetTableAtCaret()
{
    for (wxRichTextObject* object = GetObjectAtCaret(); object; object = object->GetParent())
    {
        if (auto* table = wxDynamicCast(object, wxRichTextTable))
            return table;
    }
    return nullptr;
}
