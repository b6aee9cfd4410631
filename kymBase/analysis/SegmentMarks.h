#pragma once
// What the metabolic segment calculation needs of a block's marks: their texts for
// the segment labels and the lactate and power values some of them carry. The block
// implements it over its mark list (the base analysis code knows no marks).
#include <wx/string.h>

#include <cstddef>
#include <cstdint>

class ISegmentMarks
{
public:
    virtual ~ISegmentMarks() = default;
    virtual size_t GetMarkCount() const = 0;
    // Appends mark k's text (and a separator) to label when its sample index lies in
    // [from, to) and it is not a hidden mark; true when it appended.
    virtual bool AppendLabelIfInRange(size_t k, int32_t from, int32_t to, wxString& label) const = 0;
    // The numbers mark k's text carries after "Lactate" and "power"; -1 when none.
    virtual double GetLactateValue(size_t k) const = 0;
    virtual double GetPowerValue(size_t k) const = 0;
};

// No marks at all.
class CNoSegmentMarks : public ISegmentMarks
{
public:
    size_t GetMarkCount() const override { return 0; }
    bool AppendLabelIfInRange(size_t, int32_t, int32_t, wxString&) const override { return false; }
    double GetLactateValue(size_t) const override { return -1.0; }
    double GetPowerValue(size_t) const override { return -1.0; }
};
