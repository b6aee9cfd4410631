/*
 * Builds and destroys the lists of plug-in modules and holds two program-wide atomics, the
 * wireless ECG flag and the installed chooser. Real hosts fill a list from one USB reply,
 * simulated hosts from the chooser's answer; both paths first delete what the list held. The list
 * owns its modules through raw pointers, so it has to be emptied through DeleteModules.
 */
#include "devices/ostra/OstraHelper.h"

#include <array>

#include "acquisition/USB.h"
#include "devices/ostra/OstraDev.h"
#include "foundation/HtmlEscape.h"
#include "foundation/ResultCodes.h"

std::atomic<bool> COstraHelper::s_wireless_ecg{false};
// Not owned: nothing here deletes the chooser, so it must outlive its use or be replaced by null
// first.
std::atomic<IOstraModuleChooser*> COstraHelper::s_chooser{nullptr};


const std::vector<int>& COstraHelper::KnownTypeCodes()
{
    static const std::vector<int> codes = {0, 105, 106, 111, 123, 124, 125, 126, 127};
    return codes;
}

int COstraHelper::GasKindOf(int typeCode)
{
    // Zero means no gas sensor, so codes such as 111 or 123 leave the caller's gas kind alone.
    switch (typeCode)
    {
    case 105:
    case 106:
    case 124:
    case 125: return 1;
    case 126:
    case 127: return 2;
    default: return 0;
    }
}

void COstraHelper::DeleteModules(std::vector<COstraDev*>& modules)
{
    for (COstraDev* module : modules)
        delete module;
    modules.clear();
}

int COstraHelper::DetectDevices(std::vector<COstraDev*>& modules, CUSB* host, int ports, int& gasKind,
                                bool& ppgFlag)
{
    // Runs before the transport check, so a failed detection never leaves modules from an earlier
    // one.
    DeleteModules(modules);
    if (!host)
        return vgf::ERR_NO_DEVICE;
    std::array<uint8_t, 8> reply{};
    if (!host->UsbVendorCmdRead(REQ_MODULE_CODES, 0, 0, static_cast<uint16_t>(reply.size()), reply.data()))
        return vgf::ERR_SENDING_COMMAND;
    // Each port takes two reply bytes, so port 3 reads byte 6; the MAX_PORTS limit keeps the index
    // inside the 8 bytes.
    for (int p = 0; p < ports && p < MAX_PORTS; ++p)
    {
        const int code = reply[static_cast<size_t>(2 * p)];
        if (code == 0)
            continue;
        modules.push_back(new COstraDev(code, p, host));
        // Both outputs are written only on a match, so the caller must preset them. With 105 on
        // port 0 and 126 on port 2 the kind ends as 2.
        if (GasKindOf(code) != 0)
            gasKind = GasKindOf(code);
        if (IsPpg(code))
            ppgFlag = true;
    }
    return vgf::RESULT_OK;
}

void COstraHelper::CreateDummyDevice(std::vector<COstraDev*>& modules, int ports, bool)
{
    DeleteModules(modules);
    IOstraModuleChooser* chooser = GetChooser();
    if (!chooser)
        return;
    std::vector<int> codes;
    if (!chooser->ChooseModules(ports, codes))
        return;
    // The answer may be shorter than the port count. Codes {0, 111} make one module, on port 1,
    // with no transport.
    for (int p = 0; p < ports && p < static_cast<int>(codes.size()); ++p)
        if (codes[static_cast<size_t>(p)] > 0)
            modules.push_back(new COstraDev(codes[static_cast<size_t>(p)], p, nullptr));
}

int COstraHelper::GetPumpSpeed(const std::vector<COstraDev*>&)
{
    // The module records made here carry no pump of their own: no speed to give.
    return -1;
}

wxString COstraHelper::GetDeviceListHtml(const std::vector<COstraDev*>& modules)
{
    if (modules.empty())
        return {};
    wxString html = wxS("<ul>");
    // Ports count from 0 inside and from 1 for the user.
    for (const COstraDev* module : modules)
        html += wxString::Format(wxS("<li>Port %d: %s</li>"), module->GetPort() + 1,
                                 EscapeHtml(module->GetName()));
    return html + wxS("</ul>");
}

void COstraHelper::SetChooser(IOstraModuleChooser* chooser)
{
    // The release store pairs with the acquire load in GetChooser, so a thread that sees the
    // pointer also sees the finished object.
    s_chooser.store(chooser, std::memory_order_release);
}

IOstraModuleChooser* COstraHelper::GetChooser()
{
    return s_chooser.load(std::memory_order_acquire);
}

bool COstraHelper::IsWirelessEcgFlagSet()
{
    return s_wireless_ecg.load(std::memory_order_acquire);
}

void COstraHelper::SetWirelessEcgFlag()
{
    s_wireless_ecg.store(true, std::memory_order_release);
}

void COstraHelper::ClearWirelessEcgFlagForTesting()
{
    s_wireless_ecg.store(false, std::memory_order_release);
}
