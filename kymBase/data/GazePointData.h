#pragma once
// Eye-tracking data recorded with a block. The block holds it by value; its
// contents arrive with the eye-tracking devices.
class CGazePointData
{
public:
    CGazePointData() = default;
    virtual ~CGazePointData() = default;
};
