#include "data/TextImportParameters.h"

double StandardSpeed(double rate)
{
    for (double speed : SPEED_TABLE)
        if (speed >= rate)
            return speed;
    return rate;
}

void CTextImportParameters::SetDefaults()
{
    m_load_mode = LOAD_NEW_FILE;
    m_file_name.clear();
    m_standard_speed = 100.0f;
    m_channel_count = 1;
    m_first_channel = 0;
    m_starting_row = 1;
    m_starting_column = 1;
    m_delimiters.clear();
    m_point_count = 0;
    m_titles.clear();
    m_units.clear();
    m_enabled = true;
    m_file_rate = 100.0f;
    m_decimal_point = L'.';
    m_discontinuous = 0;
}
