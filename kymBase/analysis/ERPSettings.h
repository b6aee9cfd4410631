#pragma once
// The settings of the event-related potential analysis that the averaging reads.
// Times are in ms after the trigger, except the pre-trigger time (the trigger's offset
// from the epoch start); cursor positions are sample indices in the epoch.

class CERPSettings
{
public:
    // Baseline modes.
    static constexpr double BASELINE_BEFORE_TRIGGER = 1.0; // the samples before the trigger
    static constexpr double BASELINE_WINDOW = 2.0;         // the samples of the baseline window
    static constexpr int CURSOR_COUNT = 6;

    double m_baselineMode = BASELINE_BEFORE_TRIGGER; // any other value: no baseline
    double m_preTriggerTime = 0.0;
    double m_baselineStart = 0.0;
    double m_baselineEnd = 0.0;
    double m_searchStart = 0.0;
    double m_searchEnd = 0.0;
    double m_cursors[CURSOR_COUNT] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};
