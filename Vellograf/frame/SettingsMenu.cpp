// CSettingGroup::GetMenu lives with the application, which owns the toolkit's
// menus; the group itself arranges the items (GetMenuLayout).
#include "frame/SettingsMenu.h"

#include "foundation/SettingGroup.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <cstdlib>

namespace
{
// Half-width of the disc in each of its rows (rows 2 to 13).
int DiscHalfWidth(int row)
{
    // Outside these rows the width is 0, which InDisc takes as no disc at all. DepthInDisc relies
    // on this when it probes rows above and below the disc.
    if (row < 2 || row > 13)
        return 0;
    if (row == 2 || row == 13)
        return 4;
    if (row == 3 || row == 12)
        return 5;
    return 6;
}

bool InDisc(int x, int y)
{
    // The disc lies around the line between columns 7 and 8, so its right end is exclusive:
    // half-width 4 covers columns 4 to 11, half-width 6 columns 2 to 13.
    const int half = DiscHalfWidth(y);
    return half > 0 && x >= 8 - half && x < 8 + half;
}

// Steps from the rim: 0 on the rim, 1 next to it, 2 further in.
int DepthInDisc(int x, int y)
{
    // Looks for the nearest pixel outside the disc among the 5 by 5 neighbours, diagonal steps
    // counting as one. In row 7, column 2 touches column 1 outside and gets 0, column 3 is two
    // steps away and gets 1, column 4 finds none and keeps 2.
    int depth = 2;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (!InDisc(x + dx, y + dy))
                depth = std::min(depth, std::max(std::abs(dx), std::abs(dy)) - 1);
    // A pixel outside the disc finds itself at distance 0, which would give -1.
    return std::max(depth, 0);
}

// Adds the nodes in their order and calls itself for submenus, to whatever depth the layout has.
// Menus and items are made with new and pass to the menu they are appended to.
void AppendNodes(wxMenu* menu, const std::vector<CSettingMenuNode>& nodes)
{
    for (const CSettingMenuNode& node : nodes)
    {
        switch (node.kind)
        {
        case CSettingMenuNode::SEPARATOR:
            menu->AppendSeparator();
            break;
        case CSettingMenuNode::SUBMENU:
        {
            auto* sub = new wxMenu;
            AppendNodes(sub, node.children);
            menu->Append(node.id, node.label, sub);
            break;
        }
        case CSettingMenuNode::ITEM:
        {
            auto* item = new wxMenuItem(menu, node.id, node.label, node.help);
            // An icon number without a marker gives an invalid bitmap, and the item stays plain.
            // The bitmap is set before Append because wxGTK does not reliably take one afterwards.
            const wxBitmap marker = SettingMarkerBitmap(node.icon);
            if (marker.IsOk())
                item->SetBitmap(marker);
            menu->Append(item);
            break;
        }
        }
    }
}
}

wxBitmap SettingMarkerBitmap(int32_t icon)
{
    if (icon < 1 || icon > 4)
        return wxBitmap();
    wxImage image(16, 16);
    // SetAlpha needs an alpha channel, which a new wxImage does not have.
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            if (!InDisc(x, y))
            {
                image.SetRGB(x, y, 0, 0, 0);
                image.SetAlpha(x, y, wxIMAGE_ALPHA_TRANSPARENT);
                continue;
            }
            // Starts as red, which icon 4 keeps through the default branch; icon 1 swaps red for
            // green and icon 2 adds green to make yellow.
            unsigned char r = 0xFF, g = 0, b = 0;
            switch (icon)
            {
            case 1:
                r = 0x00;
                g = 0xFF;
                break;
            case 2:
                g = 0xFF;
                break;
            case 3:
            {
                // Shaded from the rim inwards, with a small highlight.
                const int depth = DepthInDisc(x, y);
                // Four pixels above and left of the centre; they take precedence over the shading
                // by depth.
                const bool highlight = (x == 6 || x == 7) && (y == 5 || y == 6);
                const unsigned long rgb = highlight ? 0xFFBC0D : depth == 0 ? 0xFF8000 : depth == 1 ? 0xFFAA00 : 0xFFB60A;
                r = static_cast<unsigned char>(rgb >> 16);
                g = static_cast<unsigned char>((rgb >> 8) & 0xFF);
                b = static_cast<unsigned char>(rgb & 0xFF);
                break;
            }
            default:
                break;
            }
            image.SetRGB(x, y, r, g, b);
            image.SetAlpha(x, y, wxIMAGE_ALPHA_OPAQUE);
        }
    }
    return wxBitmap(image);
}

wxMenu* CSettingGroup::GetMenu(int32_t hardwareType)
{
    // The MUN recorder's menu also lists the QVMU settings while Ctrl is held.
    const bool ctrl = hardwareType == 47 && wxGetKeyState(WXK_CONTROL);
    // Ctrl was read once, so the menu keeps its form if the key changes while it is open. The menu
    // is returned without a parent: the caller has to attach or delete it.
    auto* menu = new wxMenu;
    AppendNodes(menu, GetMenuLayout(hardwareType, ctrl));
    return menu;
}
