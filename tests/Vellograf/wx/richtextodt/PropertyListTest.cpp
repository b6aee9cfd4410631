// Property lists and special-object texts: hand-written texts read, written
// back and compared character for character.
#include "wx/richtextodt/richtextspecial.h"
#include "wx/richtextodt/wbproperty.h"

#include "AssertRecorder.h"
#include "support/CommaLocale.h"
#include "support/StringList.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextbuffer.h>

namespace PropertyListTestFile
{

// Gives the names in list order, so comparing them checks the positions together with the
// contents.
wxArrayString Names(const wbProperties& list) { return list.GetPropertyNames(); }

TEST(PropertyList, AddReplaceAndFind)
{
    wbProperties list;
    // The name is not in the list yet, so a property is made with its label equal to the name, the
    // keep mark set and an empty value.
    wbProperty* created = list.FindOrCreateProperty("fresh");
    EXPECT_EQ(created->m_label, "fresh");
    EXPECT_TRUE(created->m_keep);
    EXPECT_EQ(list.GetPropertyString("fresh"), "");

    list.AddProperty(std::make_unique<wbProperty>("a", "1"));
    list.AddProperty(std::make_unique<wbProperty>("b", "x"));
    // Same name again: one property, moved last, keeping the old value.
    list.AddProperty(std::make_unique<wbProperty>("a", "2"));
    EXPECT_EQ(Names(list), Strings({"fresh", "b", "a"}));
    EXPECT_EQ(list.GetPropertyString("a"), "1");
    // After a neighbour; after the last one, or a missing one, is the end.
    list.AddProperty(std::make_unique<wbProperty>("c", "3"), "fresh");
    // A neighbour that does not exist is no error: the property goes to the end. Together with c
    // behind fresh this gives the order checked next.
    list.AddProperty(std::make_unique<wbProperty>("d", "4"), "nobody");
    EXPECT_EQ(Names(list), Strings({"fresh", "c", "b", "a", "d"}));

    // A long replaces the text and keeps name and place.
    list.SetProperty("b", 42L);
    EXPECT_EQ(Names(list), Strings({"fresh", "c", "b", "a", "d"}));
    EXPECT_EQ(list.GetProperty("b").GetType(), "long");
    EXPECT_EQ(list.GetProperty("b").GetName(), "b");
    EXPECT_EQ(list.GetPropertyLong("b"), 42);
    EXPECT_EQ(list.GetPropertyString("b"), "42");
    list.SetProperty("d", 2.5);
    EXPECT_DOUBLE_EQ(list.GetPropertyDouble("d"), 2.5);
    // A name that is not in the list is appended by SetProperty, so e ends up last.
    list.SetProperty("e", true);
    EXPECT_TRUE(list.GetPropertyBool("e"));
    // Asking for a missing name gives false, 0 or an empty text depending on the getter. It
    // creates nothing, as the name lists checked further down show.
    EXPECT_FALSE(list.GetPropertyBool("missing"));
    EXPECT_EQ(list.GetPropertyLong("missing"), 0);
    EXPECT_EQ(list.GetProperty("missing").GetString(), "");

    list.FindProperty("c")->m_label = "Sea";
    EXPECT_EQ(list.FindPropertyByLabel("Sea"), list.FindProperty("c"));
    // With an empty label the property is found under its name instead.
    list.FindProperty("d")->m_label = "";
    EXPECT_EQ(list.FindPropertyByLabel("d"), list.FindProperty("d"));

    {
        CAssertRecorder asserts;
        // The count is one past the last valid index. The list asserts and returns null, and the
        // recorder collects the assertion so that its condition can be compared.
        EXPECT_EQ(list.GetNth(static_cast<int>(list.GetCount())), nullptr);
        ASSERT_EQ(CAssertRecorder::Conditions().size(), 1u);
        EXPECT_EQ(CAssertRecorder::Conditions()[0], "i < (int) GetCount()");
    }

    // The property leaves the list and its ownership passes to the caller, so it can still be read
    // after the removal.
    std::unique_ptr<wbProperty> detached = list.RemoveProperty(list.FindProperty("c"));
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->GetName(), "c");
    list.DeleteProperty("fresh");
    // By position this time. With c and fresh gone the order is b, a, d, e, so position 0 is b.
    list.DeleteProperty(0);
    EXPECT_EQ(Names(list), Strings({"a", "d", "e"}));
    // Properties are kept unless marked otherwise, so clearing the mark on d makes it the one that
    // goes.
    list.FindProperty("d")->m_keep = false;
    list.DeleteUnkeptProperties();
    EXPECT_EQ(Names(list), Strings({"a", "e"}));
}

TEST(PropertyList, CopiesAndEquality)
{
    wbProperties list;
    list.SetProperty("x", "1");
    list.SetProperty("y", "2");
    list.FindProperty("y")->m_minVersion = "2.0";
    wbProperties copy;
    copy.Copy(list);
    // The two lists are equal although the minimum version did not come along, so versions take no
    // part in the comparison.
    EXPECT_TRUE(copy == list);
    EXPECT_EQ(copy.FindProperty("y")->m_minVersion, ""); // versions are not copied
    copy.SetProperty("y", "3");
    EXPECT_FALSE(copy == list);
    // The value is set back first, so the tag changed next is what makes the lists differ.
    copy.SetProperty("y", "2");
    copy.FindProperty("y")->m_tag = "t";
    EXPECT_FALSE(copy == list);

    // Names are not compared, values with their types are.
    wbProperties a, b;
    a.SetProperty("n", "5");
    b.SetProperty("m", "5");
    EXPECT_FALSE(a == b); // the labels (the names translated) differ
    // With the labels the same the lists are equal, even though the names are still n and m.
    b.FindProperty("m")->m_label = "n";
    EXPECT_TRUE(a == b);
    // The text would still read 5, but the value is now a long, and a different type counts as a
    // different value.
    b.SetProperty("m", 5L);
    EXPECT_FALSE(a == b);
}

TEST(PropertyList, StyleTextAndVersions)
{
    wbProperties list;
    // Adds one on/off property for a style flag. The name is left empty as the first argument and
    // travels in the variant, and the last argument is the flag's bit.
    auto flag = [&list](const char* name, bool on, int value, const char* group = "window-style") {
        wbProperty* property = list.AddProperty(std::make_unique<wbProperty>(
            "", wxVariant(on, name), "", group, "", value));
        return property;
    };
    flag("a", true, 1);
    flag("b", false, 2);
    flag("c", true, 4);
    flag("other", true, 8, "extra-style");
    list.SetProperty("Custom styles", "X");
    // The names of the set flags in this group, in list order, with the custom text last. b is off
    // and other belongs to a different group. The custom text is not added to the extra styles.
    EXPECT_EQ(list.GetStyleText("window-style", ""), "a|c|X");
    EXPECT_EQ(list.GetStyleText("extra-style", ""), "other");
    // Bits 1 and 4 make 5. The 2 of b is left out because b is off, and the 8 because it is in
    // another group.
    EXPECT_EQ(list.CombineStyleFlags("window-style"), 5);
    EXPECT_EQ(list.CombineStyleFlags("none"), 0);

    wbProperties only;
    only.SetProperty("Custom styles", "X");
    // With no flag before it the custom text has no separator in front.
    EXPECT_EQ(only.GetStyleText("window-style", ""), "X");

    wbProperties versions;
    wbProperty* bounded = versions.AddProperty(
        std::make_unique<wbProperty>("", wxVariant(true, "new"), "", "window-style", "", 1));
    bounded->m_minVersion = "2.0.0";
    versions.AddProperty(std::make_unique<wbProperty>("", wxVariant(true, "any"), "", "window-style", "", 2));
    struct Case
    {
        const char* version;
        const char* expected;
    };
    // Missing parts of a version count as 0, so 2 already meets the minimum 2.0.0. 1.99.99 does
    // not, since the first part decides. An empty version and the special any version lift the
    // limit.
    for (const Case& c : {Case{"1.9", "any"}, Case{"2", "new|any"}, Case{"2.0.1", "new|any"},
                          Case{"<Any>", "new|any"}, Case{"", "new|any"}, Case{"1.99.99", "any"}})
        EXPECT_EQ(versions.GetStyleText("window-style", c.version), c.expected) << c.version;
    bounded->m_maxVersion = "3.1";
    // The upper limit is included, and 3.1 means 3.1.0, so 3.1.1 is the first version beyond it.
    EXPECT_TRUE(bounded->AppliesToVersion("3.1.0"));
    EXPECT_FALSE(bounded->AppliesToVersion("3.1.1"));

    // Starting from -1 shows that the parser sets all three numbers, also those the text does not
    // have.
    int major = -1, minor = -1, release = -1;
    wbParseVersion("x.1", major, minor, release);
    EXPECT_EQ(std::vector<int>({major, minor, release}), std::vector<int>({0, 1, 0}));
    // Digits at the start of a part count and the rest of the part is skipped, so 3rc gives 3.
    wbParseVersion("12.3rc.7", major, minor, release);
    EXPECT_EQ(std::vector<int>({major, minor, release}), std::vector<int>({12, 3, 7}));
    // Parts are compared as numbers. As text, 1.10 would sort before 1.9.
    EXPECT_TRUE(wbVersionGreater("1.10", "1.9"));
    EXPECT_TRUE(wbVersionEqual("3", "3.0.0"));
    EXPECT_TRUE(wbVersionEqual("1.2", "1.2.0"));
    EXPECT_TRUE(wbVersionAtLeast("1.2", "1.2.0"));
    EXPECT_FALSE(wbVersionGreater("1.2", "1.2.0"));
    EXPECT_TRUE(wbIsAnyVersion("<Any>"));
    EXPECT_FALSE(wbIsAnyVersion("any"));
}

TEST(SpecialObject, TextFormsReadAndWritten)
{
    struct Case
    {
        wxString text;
        bool valid;
        std::vector<std::pair<wxString, wxString>> properties;
        wxString written; // ToString after reading
    };
    // An unquoted value is not read as one: in a=b, a stays empty and b begins a new property. A
    // blank before the semicolon ends the reading, but a is kept. A backslash escapes a quote or
    // another backslash; before x it is an ordinary character and is doubled when written. A
    // missing closing quote lets the value run to the end of the text.
    for (const Case& c : {
             Case{"object:", true, {}, "object:"},
             Case{"object:type='chart';URL='a.htm'", true, {{"type", "chart"}, {"URL", "a.htm"}},
                  "object:type='chart';URL='a.htm'"},
             Case{"object: a = '1'; b='2'", true, {{"a", "1"}, {"b", "2"}}, "object:a='1';b='2'"},
             Case{"object:a='1' b='2'", true, {{"a", "1"}, {"b", "2"}}, "object:a='1';b='2'"},
             Case{"object:a='1' ;b='2'", false, {{"a", "1"}}, "object:a='1'"},
             Case{"object:a=b", true, {{"a", ""}, {"b", ""}}, "object:a='';b=''"},
             Case{"object:=x'", false, {}, "object:"},
             Case{"object:v='it\\'s a \\\\ path \\x'", true, {{"v", "it's a \\ path \\x"}},
                  "object:v='it\\'s a \\\\ path \\\\x'"},
             Case{"object:open='runs to the end", true, {{"open", "runs to the end"}},
                  "object:open='runs to the end'"},
             Case{"object:my-name_2='v'", true, {{"my-name_2", "v"}}, "object:my-name_2='v'"},
             Case{"http://example.org/a", false, {}, "object:"},
         })
    {
        wxRichTextSpecialObject object(c.text);
        EXPECT_EQ(object.IsValid(), c.valid) << c.text;
        // Stops the test on a wrong count, because the loop below reads properties by position.
        ASSERT_EQ(object.m_properties.GetCount(), c.properties.size()) << c.text;
        for (size_t i = 0; i < c.properties.size(); ++i)
        {
            EXPECT_EQ(object.m_properties.GetNth(static_cast<int>(i))->GetName(), c.properties[i].first) << c.text;
            EXPECT_EQ(object.m_properties.GetNth(static_cast<int>(i))->m_variant.GetString(), c.properties[i].second)
                << c.text;
        }
        // Writing works for invalid objects too and gives the properties read before the error, or
        // the bare prefix if there were none.
        EXPECT_EQ(object.ToString(), c.written) << c.text;
        // What is written reads back to the same properties.
        if (c.valid)
        {
            wxRichTextSpecialObject again(c.written);
            EXPECT_TRUE(again.m_properties == object.m_properties) << c.written;
        }
    }

    // The long is read from the front of the text: the blank is skipped, and reading ends at the
    // x. A text without digits gives 0, the same as a missing property.
    wxRichTextSpecialObject numbers("object:n=' -42xyz';m='abc'");
    EXPECT_EQ(numbers.GetPropertyLong("n"), -42);
    EXPECT_EQ(numbers.GetPropertyLong("m"), 0);
    EXPECT_EQ(numbers.GetPropertyLong("missing"), 0);
    numbers.SetPropertyLong("m", 7);
    // Setting m replaces its text in place. Reading n as a number has not changed how it is
    // written.
    EXPECT_EQ(numbers.ToString(), "object:n=' -42xyz';m='7'");
}

TEST(SpecialObject, LinkTargetsKeepTheOtherProperties)
{
    // A text without the object prefix is itself the link target, so getting returns it whole and
    // setting replaces it whole.
    EXPECT_EQ(wxRichTextSpecialObjectGetURL("http://example.org/a?b=1&c=2"), "http://example.org/a?b=1&c=2");
    EXPECT_EQ(wxRichTextSpecialObjectSetURL("http://old", "http://new"), "http://new");
    EXPECT_EQ(wxRichTextSpecialObjectGetURL("object:type='chart';URL='a.htm'"), "a.htm");
    EXPECT_EQ(wxRichTextSpecialObjectGetURL("object:type='chart'"), "");
    // The new target keeps the place of the old one between type and w, and its apostrophe is
    // escaped so that it does not end the value.
    EXPECT_EQ(wxRichTextSpecialObjectSetURL("object:type='chart';URL='a.htm';w='2'", "b's.htm"),
              "object:type='chart';URL='b\\'s.htm';w='2'");
    EXPECT_EQ(wxRichTextSpecialObjectSetURL("object:type='chart'", "n.htm"), "object:type='chart';URL='n.htm'");
    // An empty target leaves the property in the text with an empty value.
    EXPECT_EQ(wxRichTextSpecialObjectSetURL("object:type='chart';URL='a.htm'", ""), "object:type='chart';URL=''");
}

TEST(SpecialObject, TemplatesGiveDefaultsAndPictures)
{
    wxInitAllImageHandlers();
    wxRichTextSpecialObjectTemplates templates;
    auto chart = std::make_unique<wxRichTextSpecialObjectTemplate>("chart");
    chart->AddProperty("width", "100", "size");
    chart->AddProperty("height", "50", "size");
    chart->m_extraText1 = "one";
    // Taken before the list becomes the owner, to compare the found template by address.
    wxRichTextSpecialObjectTemplate* kind = chart.get();
    templates.Add(std::move(chart));
    EXPECT_EQ(templates.FindTemplate("chart"), kind);
    // Template names are case-sensitive.
    EXPECT_EQ(templates.FindTemplate("Chart"), nullptr);
    EXPECT_EQ(kind->m_properties.FindProperty("width")->m_tag, "size");

    // The object has no type of its own, which is why the kind is named in the call below. It sets
    // height but not width, to tell kept values from defaults.
    wxRichTextSpecialObject object("object:height='70';URL='a.htm'");
    EXPECT_TRUE(object.SetTemplate(templates, "chart"));
    EXPECT_EQ(object.m_type, "chart");
    EXPECT_EQ(object.m_extraText1, "one");
    EXPECT_EQ(object.m_properties.GetPropertyString("height"), "70");         // own value kept
    EXPECT_EQ(object.m_properties.FindProperty("height")->m_tag, "size");     // the rest from the default
    EXPECT_EQ(object.m_properties.GetPropertyString("width"), "100");
    // The type known from the template joins the text at the end.
    EXPECT_EQ(object.ToString(), "object:height='70';URL='a.htm';width='100';type='chart'");

    wxRichTextSpecialObject unknown("object:type='gauge'");
    // Without a kind in the call the object's own type is looked up. An unknown type makes the
    // object invalid, while an object with no type at all stays valid, though both calls return
    // false.
    EXPECT_FALSE(unknown.SetTemplate(templates));
    EXPECT_FALSE(unknown.IsValid());
    wxRichTextSpecialObject untyped("object:");
    EXPECT_FALSE(untyped.SetTemplate(templates));
    EXPECT_TRUE(untyped.IsValid());

    wxRichTextSpecialObjectTemplates copies;
    copies.Copy(templates);
    ASSERT_NE(copies.FindTemplate("chart"), nullptr);
    // The copied list holds a template of its own with equal properties, not a second pointer to
    // the first one.
    EXPECT_NE(copies.FindTemplate("chart"), kind);
    EXPECT_TRUE(copies.FindTemplate("chart")->m_properties == kind->m_properties);

    // Pictures: none without a usable bitmap; then first, last, in front of a child.
    wxRichTextBuffer buffer;
    buffer.AddParagraph("text");
    auto* para = wxDynamicCast(buffer.GetChildren().GetFirst()->GetData(), wxRichTextParagraph);
    ASSERT_TRUE(para);
    {
        CAssertRecorder asserts;
        // The bitmap is checked first. Once it is set below, the same call is refused because of
        // the invalid object.
        EXPECT_FALSE(kind->AppendImage(para, object));
        EXPECT_EQ(CAssertRecorder::Conditions(), std::vector<wxString>({"GetBitmap().IsOk()"}));
        wxRichTextSpecialObject invalid("nothing special");
        kind->m_bitmap = wxBitmap(wxImage(4, 3));
        EXPECT_FALSE(kind->AppendImage(para, invalid));
        EXPECT_EQ(CAssertRecorder::Conditions().back(), "obj.IsValid()");
    }
    // The run is remembered before any picture goes in, since its position changes with the
    // insertions.
    wxRichTextObject* text = para->GetChildren().GetFirst()->GetData();
    // Appending puts a picture behind the text. Inserting with null puts one at the very front,
    // and inserting before the text puts one between those two. That gives picture, picture, text,
    // picture.
    ASSERT_TRUE(kind->AppendImage(para, object));
    ASSERT_TRUE(kind->InsertImage(para, object, nullptr));
    ASSERT_TRUE(kind->InsertImage(para, object, text));
    ASSERT_EQ(para->GetChildCount(), 4u);
    const wxRichTextObjectList& children = para->GetChildren();
    EXPECT_TRUE(wxDynamicCast(children.Item(0)->GetData(), wxRichTextImage));
    EXPECT_TRUE(wxDynamicCast(children.Item(1)->GetData(), wxRichTextImage));
    EXPECT_EQ(children.Item(2)->GetData(), text);
    auto* last = wxDynamicCast(children.Item(3)->GetData(), wxRichTextImage);
    ASSERT_TRUE(last);
    // The picture carries the complete object text as its link address, so the object can be read
    // back from the document.
    EXPECT_EQ(last->GetAttributes().GetURL(), "object:height='70';URL='a.htm';width='100';type='chart'");
    EXPECT_TRUE(last->GetImageBlock().IsOk());
}

// A kind that records what the list hands to it.
class CRecordingTemplate : public wxRichTextSpecialObjectTemplate
{
public:
    using wxRichTextSpecialObjectTemplate::wxRichTextSpecialObjectTemplate;
    // Starts with a text that no call passes in, so an empty text received from the list can be
    // told from no call at all.
    wxString text = "not called";
    wxRichTextRange range;
    bool EditObject(wxRichTextCtrl*, const wxString& objectText, const wxRichTextRange& where) override
    {
        text = objectText;
        range = where;
        return true;
    }
};

TEST(SpecialObject, PicturesInTheEditorAndEditingByKind)
{
    wxInitAllImageHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Special objects");
    auto* ctrl = new wxRichTextCtrl(frame, wxID_ANY);
    frame->Show();
    ctrl->WriteText("abcdef");

    wxRichTextSpecialObjectTemplates templates;
    auto owned = std::make_unique<CRecordingTemplate>("chart");
    CRecordingTemplate* chart = owned.get();
    chart->m_bitmap = wxBitmap(wxImage(5, 4));
    templates.Add(std::move(owned));
    wxRichTextSpecialObject object("object:type='chart';URL='a.htm'");

    {
        CAssertRecorder asserts;
        EXPECT_FALSE(chart->InsertImage(ctrl, wxRichTextRange(-1, -1), object));
        EXPECT_EQ(CAssertRecorder::Conditions(), std::vector<wxString>({"range != wxRichTextRange(-1, -1)"}));
    }
    // The range covers several characters, but just its start is used: the picture goes to
    // position 2 and the selected text stays.
    ASSERT_TRUE(chart->InsertImage(ctrl, wxRichTextRange(2, 4), object));
    EXPECT_EQ(ctrl->GetLastPosition(), 7); // one picture more, nothing removed
    wxRichTextAttr style;
    ASSERT_TRUE(ctrl->GetStyle(2, style));
    EXPECT_EQ(style.GetURL(), "object:type='chart';URL='a.htm'");
    ASSERT_TRUE(ctrl->GetStyle(3, style));
    // The character behind the picture must not take over its link address.
    EXPECT_FALSE(style.HasURL());
    EXPECT_EQ(ctrl->GetRange(3, 7), "cdef");

    // At the picture the list hands its text to the kind; elsewhere an empty text.
    ctrl->SetInsertionPoint(2);
    EXPECT_TRUE(templates.EditObject(ctrl, "chart"));
    EXPECT_EQ(chart->text, "object:type='chart';URL='a.htm'");
    EXPECT_EQ(chart->range, wxRichTextRange(2, 2));
    // A selection over plain text: there is no object to edit, so the kind gets an empty text and
    // the place where the selection starts.
    ctrl->SetSelection(4, 6);
    EXPECT_TRUE(templates.EditObject(ctrl, "chart"));
    EXPECT_EQ(chart->text, "");
    EXPECT_EQ(chart->range.GetStart(), 4);
    // No template has this name, so there is nothing to call and the result is false.
    EXPECT_FALSE(templates.EditObject(ctrl, "gauge"));
    frame->Destroy();
}

TEST(SpecialObject, NumbersAreWrittenTheSameInEveryLocale)
{
    // An object's text is saved with the journal and read on other machines.
    CScopedCommaLocale comma;
    // Stops the test if the locale could not be set, since the checks below would then pass
    // without proving anything.
    ASSERT_TRUE(comma.IsActive());
    wxRichTextSpecialObject object("object:");
    object.m_properties.SetProperty("scale", 2.5);
    object.SetPropertyLong("count", 1234567L);
    // Under this locale the usual formatting would write 2.5 with a comma. The number needs a
    // point, and the long has no separators between its thousands.
    EXPECT_EQ(object.ToString(), "object:scale='2.5';count='1234567'");
    // Read back with the comma locale still in force, so reading has to accept the point as well.
    wxRichTextSpecialObject again(object.ToString());
    EXPECT_DOUBLE_EQ(again.m_properties.GetPropertyDouble("scale"), 2.5);
    EXPECT_EQ(again.GetPropertyLong("count"), 1234567);
}

} // namespace PropertyListTestFile
