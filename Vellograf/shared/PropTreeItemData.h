#pragma once
// What an entry of the document properties tree stands for.
#include <wx/treebase.h>

#include <cstdint>

class CPropTreeItemData : public wxTreeItemData
{
public:
    static constexpr int32_t AUDIT = -4;
    static constexpr int32_t ROOT = -3;
    static constexpr int32_t GENERAL = -2;
    static constexpr int32_t ACQUISITION = -1;
    // 0 and above: the recorded block with that index.

    explicit CPropTreeItemData(int32_t value) : m_value(value) {}
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_value;
};
