/*
 * Supplies a filled record, the exact text it must be written as, and a comparison for records
 * that were read back. The record and the text mirror each other, so a change to one needs the
 * same change in the other.
 */
#pragma once
// A text-import record with every stored field off its default, and the block
// it is stored as (written out by hand from the block's format).
#include "data/TextImportParameters.h"

#include <gtest/gtest.h>

#include <string>

inline CTextImportParameters SampleTextImportParameters()
{
    CTextImportParameters p;
    // Written as 3, the first value of the settings line.
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    p.m_channel_count = 2;
    p.m_starting_row = 4;
    p.m_starting_column = 0;
    // 200 and 150 are exact in a float, so their sixteen decimals are all zeros; 0.1f would show
    // rounding digits.
    p.m_standard_speed = 200.0f;
    p.m_file_rate = 150.0f;
    p.m_first_channel = 5;
    p.m_discontinuous = 1;
    p.m_delimiters = ",;";
    p.m_titles.Add("Force");
    // Each title takes one line of the block, so the line break is stored as a caret: "Two^lines".
    p.m_titles.Add("Two\nlines");
    p.m_units.Add("N");
    p.m_units.Add("mV");
    return p;
}

inline const std::string SAMPLE_TEXT_IMPORT_BLOCK =
    "BEGIN_TEXT_IMPORT_PARAMETERS\r\n"
    "TEXT_IMPORT_SETTING1^ 3^ 2^ 4^ 0^ 200.0000000000000000^ 150.0000000000000000^ 5^ 1^ \r\n"
    "TEXT_IMPORT_SETTING_DELIMITERS^ ,;\r\n"
    "BEGIN_TEXT_IMPORT_TITLE_STRING_VCTR\r\n"
    "Force\r\n"
    "Two^lines\r\n"
    "END_TEXT_IMPORT_TITLE_STRING_VCTR\r\n"
    "BEGIN_TEXT_IMPORT_UNITS_STRING_VCTR\r\n"
    "N\r\n"
    "mV\r\n"
    "END_TEXT_IMPORT_UNITS_STRING_VCTR\r\n"
    "END_TEXT_IMPORT_PARAMETERS\r\n";

// The fields the block stores.
inline void ExpectStoredFieldsEqual(const CTextImportParameters& a, const CTextImportParameters& b)
{
    // EXPECT rather than ASSERT lets one run report every field that differs.
    EXPECT_EQ(a.m_load_mode, b.m_load_mode);
    EXPECT_EQ(a.m_channel_count, b.m_channel_count);
    EXPECT_EQ(a.m_starting_row, b.m_starting_row);
    EXPECT_EQ(a.m_starting_column, b.m_starting_column);
    EXPECT_EQ(a.m_standard_speed, b.m_standard_speed);
    EXPECT_EQ(a.m_file_rate, b.m_file_rate);
    EXPECT_EQ(a.m_first_channel, b.m_first_channel);
    EXPECT_EQ(a.m_discontinuous, b.m_discontinuous);
    EXPECT_EQ(a.m_delimiters, b.m_delimiters);
    EXPECT_EQ(a.m_titles, b.m_titles);
    EXPECT_EQ(a.m_units, b.m_units);
}
