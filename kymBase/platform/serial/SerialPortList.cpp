#include "platform/serial/SerialPortList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace
{
struct SFamily
{
    const char* prefix;
    int firstNumber;
};

constexpr SFamily FAMILIES[] = {{"ttyS", 1}, {"ttyUSB", 65}, {"ttyACM", 129}};
constexpr int NUMBERS_PER_FAMILY = 64;

// The family and index of a device name such as "ttyUSB12"; false for any other name.
bool SplitDeviceName(const std::string& name, const SFamily*& family, int& index)
{
    for (const SFamily& candidate : FAMILIES)
    {
        const std::string prefix = candidate.prefix;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (digits.size() > 1 && digits[0] == '0')
            continue;
        family = &candidate;
        index = std::stoi(digits);
        return true;
    }
    return false;
}

int NumberOf(const SFamily& family, int index)
{
    return index < NUMBERS_PER_FAMILY ? family.firstNumber + index : 0;
}

// Names in a folder (plain directory listing: nothing in it is opened).
std::set<std::string> NamesIn(const std::filesystem::path& folder, bool& folderExists)
{
    std::set<std::string> names;
    std::error_code ec;
    folderExists = std::filesystem::is_directory(folder, ec);
    if (!folderExists)
        return names;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// Whether sysfs reports a UART behind a ttyS port: its "type" attribute (a
// sysfs file, not the port) holds the UART type, 0 meaning none.
bool HasUart(const std::filesystem::path& classFolder, const std::string& name)
{
    std::ifstream type(classFolder / name / "type");
    int value = 0;
    return type >> value && value != 0;
}
} // namespace

std::vector<SSerialPortEntry> FindSerialPorts(const wxString& deviceFolder, const wxString& ttyClassFolder)
{
    const std::filesystem::path devices(deviceFolder.utf8_string());
    const std::filesystem::path classes(ttyClassFolder.utf8_string());
    bool haveDevices = false;
    bool haveClasses = false;
    const std::set<std::string> nodes = NamesIn(devices, haveDevices);
    const std::set<std::string> classNames = NamesIn(classes, haveClasses);

    std::set<std::string> names(nodes);
    names.insert(classNames.begin(), classNames.end());

    struct SFound
    {
        int family;
        int index;
        std::string name;
    };
    std::vector<SFound> found;
    for (const std::string& name : names)
    {
        const SFamily* family = nullptr;
        int index = 0;
        if (!SplitDeviceName(name, family, index))
            continue;
        // USB and ACM ports count as soon as either folder names them.
        const bool isUart = family == &FAMILIES[0];
        if (isUart && (haveClasses ? !HasUart(classes, name) : nodes.count(name) == 0))
            continue;
        found.push_back({static_cast<int>(family - FAMILIES), index, name});
    }
    std::sort(found.begin(), found.end(),
              [](const SFound& a, const SFound& b) { return a.family != b.family ? a.family < b.family : a.index < b.index; });

    std::vector<SSerialPortEntry> ports;
    for (const SFound& port : found)
    {
        SSerialPortEntry entry;
        entry.number = NumberOf(FAMILIES[port.family], port.index);
        entry.name = wxString::FromUTF8(port.name);
        entry.path = wxString::FromUTF8((devices / port.name).string());
        ports.push_back(entry);
    }
    return ports;
}

wxString GetSerialPortDeviceName(int number)
{
    for (const SFamily& family : FAMILIES)
        if (number >= family.firstNumber && number < family.firstNumber + NUMBERS_PER_FAMILY)
            return wxString::Format(wxS("%s%d"), family.prefix, number - family.firstNumber);
    return wxString();
}

int GetSerialPortNumber(const wxString& nameOrPath)
{
    const std::string name = std::filesystem::path(nameOrPath.utf8_string()).filename().string();
    const SFamily* family = nullptr;
    int index = 0;
    return SplitDeviceName(name, family, index) ? NumberOf(*family, index) : 0;
}
