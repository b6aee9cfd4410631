#pragma once
// Names shared by the whole program: members of the data file and of each
// block's folder, files of the working folder, file-dialog filters, the OSB
// result columns. Defined once (SharedConstants.cpp), read-only.
#include <wx/string.h>

// Document members of the data file.
extern const wxString ACQ_SETTING_FILE;
extern const wxString VIEWS_FILE;
extern const wxString INFO_FILE;
extern const wxString AUDIT_FILE;
extern const wxString JOURNAL_FILE;
extern const wxString JOURNAL_TABLE_FILE;
extern const wxString EEG_MONTAGE_FILE;
extern const wxString ERG_SETTING_FILE;
extern const wxString EVENT_FILE;
extern const wxString GAZEPOINT_SET_FILE;
extern const wxString MET_GRAPHDATA_FILE;
extern const wxString METABOLIC_PROTOCOL_FILE;
extern const wxString OUT_SEQ_FILE;
extern const wxString MACRO_TXT_FILE;
extern const wxString MACRO_FILE;
extern const wxString MEDIA_FOLDER;
extern const wxString PLAYBACK_FILE;
extern const wxString IMPORT_FILE;

// Block members.
extern const wxString BLK_SETTING_FILE;
extern const wxString DATA_TXT_FILE;
extern const wxString MARKS_FILE;
extern const wxString ARTIFACTS_FILE;
extern const wxString VIDEOCAPTURE_FILE;
extern const wxString VIDEO_FILE;
extern const wxString CHANNEL_FILE_EXT;

// Files and folders of the working folder.
extern const wxString CUR_FILE_FOLDER;
extern const wxString CUR_SET_FILE;
extern const wxString CONFIG_FILE;
extern const wxString USER_INFO_FILE;
extern const wxString TEMP_CH_SOUND_FILE;

// File-dialog filters. Their descriptions are fixed at program start, before
// any catalog is loaded, so they stay in English.
extern const wxString DATA_FILE_FILTER;
extern const wxString SETTINGS_FILE_FILTER;
extern const wxString DATA_SETTINGS_FILE_FILTER;
extern const wxString STIMULATOR_FILE_FILTER;
extern const wxString MACRO_FILE_FILTER;
extern const wxString SETTINGS_GROUP_FILE_FILTER;
extern const wxString PREFERENCES_FILE_FILTER;
extern const wxString TXT_FILE_FILTER;
extern const wxString CSV_FILE_FILTER;
extern const wxString JPG_IMAGE_FILTER;
extern const wxString PNG_IMAGE_FILTER;
extern const wxString JOURNAL_ODT_FILTER;
extern const wxString JOURNAL_HTML_FILTER;
extern const wxString JOURNAL_XML_FILTER;
extern const wxString VIDEO_FILE_FILTER;
// Composites, joined by "|" after their members exist (same translation unit).
extern const wxString OPEN_FILE_FILTER;
extern const wxString SAVE_AS_FILE_FILTER;
extern const wxString IMPORT_SETTINGS_FILE_FILTER;

// Result columns of the online pulse-oximetry calculation (same order of meaning).
inline constexpr int OSB_COLUMN_COUNT = 10;
extern const wxString OSB_COLUMN_CHOICES[OSB_COLUMN_COUNT];
extern const wxString OSB_COLUMN_TITLES[OSB_COLUMN_COUNT];

// Opened by the Tutorial Videos command only when not empty.
extern const wxString TUTORIAL_VIDEOS_URL;
