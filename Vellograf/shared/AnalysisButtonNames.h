#pragma once
// The analyses the analysis button can open, by its choice number, named as the
// Options page offers them (its first ANALYSIS_BUTTON_OFFERED entries) and as the
// button's tool tip names them; null where a choice opens nothing.
inline constexpr const char* ANALYSIS_BUTTON_NAMES[15] = {
    "None",        "PVLoop", "BP",          "ECG",         "Metabolic BYB",          "Metabolic MC",
    "Dose Response", "Ca. Transients", "Action Potential", "ERG", "Respiration", nullptr,
    "EEG Montage", "Lymphatic Contractions", nullptr};
inline constexpr int ANALYSIS_BUTTON_OFFERED = 11;
