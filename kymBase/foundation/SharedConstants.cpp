/*
 * Defines the fixed names shared across the program: members of data files, files of the working
 * folder, file-dialog filters and column texts. The strings are built during static
 * initialisation, from top to bottom, and the composite filters at the end join the single ones
 * above them. A const at namespace scope is private to its unit by default, so other units can use
 * one only through an extern declaration seen before its definition.
 */
#include "foundation/SharedConstants.h"

#include <wx/intl.h>

// Document members of the data file.
const wxString ACQ_SETTING_FILE = wxT("acq_setting.txt");
const wxString VIEWS_FILE = wxT("Views.txt");
// CSettingInfo::LoadFile searches member names for this text, with case significant:
// "sub/info.txt" matches, "UserInfo.txt" does not. With another spelling here, files holding the
// present name would no longer give up their record.
const wxString INFO_FILE = wxT("info.txt");
const wxString AUDIT_FILE = wxT("audit.txt");
const wxString JOURNAL_FILE = wxT("journal.xml");
const wxString JOURNAL_TABLE_FILE = wxT("jrnl_table.txt");
const wxString EEG_MONTAGE_FILE = wxT("eeg_montage.txt");
const wxString ERG_SETTING_FILE = wxT("erg_setting.txt");
const wxString EVENT_FILE = wxT("event.txt");
const wxString GAZEPOINT_SET_FILE = wxT("gazepoint_set.txt");
const wxString MET_GRAPHDATA_FILE = wxT("met_graphdata.txt");
const wxString METABOLIC_PROTOCOL_FILE = wxT("metabolic_protocol.txt");
const wxString OUT_SEQ_FILE = wxT("out_seq.txt");
const wxString MACRO_TXT_FILE = wxT("macro.txt");
const wxString MACRO_FILE = wxT("MacroFile");
const wxString MEDIA_FOLDER = wxT("Media");
const wxString PLAYBACK_FILE = wxT("playback.txt");
const wxString IMPORT_FILE = wxT("import.txt");

// Block members.
const wxString BLK_SETTING_FILE = wxT("blk_setting.txt");
const wxString DATA_TXT_FILE = wxT("data.txt");
const wxString MARKS_FILE = wxT("marks.txt");
const wxString ARTIFACTS_FILE = wxT("artifacts.txt");
const wxString VIDEOCAPTURE_FILE = wxT("videocapture.txt");
const wxString VIDEO_FILE = wxT("vgvideo.mp4");
// The dot is part of the value, so it is appended straight to a base name.
const wxString CHANNEL_FILE_EXT = wxT(".dat");

// Files and folders of the working folder.
const wxString CUR_FILE_FOLDER = wxT("cur_file");
const wxString CUR_SET_FILE = wxT("cur_set.kymset");
const wxString CONFIG_FILE = wxT("vellograf.ini");
const wxString USER_INFO_FILE = wxT("UserInfo.txt");
const wxString TEMP_CH_SOUND_FILE = wxT("temp_ch_sound.wav");

// File-dialog filters: translated description, then the fixed patterns. The
// single filters are defined before the composites, which this unit's
// initialisation order guarantees to build from complete members.
const wxString DATA_FILE_FILTER = _("Vellograf Data file") + wxT(" (*.kymdata)|*.kymdata");
const wxString SETTINGS_FILE_FILTER = _("Settings file") + wxT(" (*.kymset)|*.kymset");
// One filter with two patterns: the semicolon after the bar separates patterns of the same entry,
// while a bar would start a new entry.
const wxString DATA_SETTINGS_FILE_FILTER = _("Vellograf files") + wxT(" (*.kymdata; *.kymset)|*.kymdata;*.kymset");
const wxString STIMULATOR_FILE_FILTER = _("Stimulator Settings") + wxT(" (*.kymstim)|*.kymstim");
const wxString MACRO_FILE_FILTER = _("Macro") + wxT(" (*.kymseq)|*.kymseq");
const wxString SETTINGS_GROUP_FILE_FILTER = _("Settings Group") + wxT(" (*.kymgrp)|*.kymgrp");
const wxString PREFERENCES_FILE_FILTER = _("Kymra Preferences") + wxT(" (*.kympref)|*.kympref");
const wxString TXT_FILE_FILTER = _("Tab Separated Text File") + wxT(" (*.txt)|*.txt");
const wxString CSV_FILE_FILTER = _("Comma Separated Text File") + wxT(" (*.csv)|*.csv");
const wxString JPG_IMAGE_FILTER = _("Graph image") + wxT(" (*.jpg)|*.jpg");
const wxString PNG_IMAGE_FILTER = _("Graph image") + wxT(" (*.png)|*.png");
const wxString JOURNAL_ODT_FILTER = _("Journal as OpenOffice Doc") + wxT(" (*.odt)|*.odt");
const wxString JOURNAL_HTML_FILTER = _("Journal as webpage") + wxT(" (*.html)|*.html");
const wxString JOURNAL_XML_FILTER = _("Journal as XML") + wxT(" (*.xml)|*.xml");
const wxString VIDEO_FILE_FILTER = _("Video File") + wxT(" (*.mp4)|*.mp4");

// Each single filter is a description and pattern pair, so joining them with a bar gives three
// choices. The combined one comes first, which shows both file types under filter index 0.
const wxString OPEN_FILE_FILTER = DATA_SETTINGS_FILE_FILTER + wxT("|") + DATA_FILE_FILTER + wxT("|") + SETTINGS_FILE_FILTER;
// The order fixes the index that a wxFileDialog reports for the chosen filter: 0 data, 1 settings,
// 2 odt, 3 html, 4 xml. Moving an entry shifts the indexes after it.
const wxString SAVE_AS_FILE_FILTER = DATA_FILE_FILTER + wxT("|") + SETTINGS_FILE_FILTER + wxT("|") + JOURNAL_ODT_FILTER
                                     + wxT("|") + JOURNAL_HTML_FILTER + wxT("|") + JOURNAL_XML_FILTER;
const wxString IMPORT_SETTINGS_FILE_FILTER = DATA_FILE_FILTER + wxT("|") + SETTINGS_FILE_FILTER;

const wxString OSB_COLUMN_CHOICES[OSB_COLUMN_COUNT] = {
    wxT("#"),           _("Time (min)"),      _("Heart Rate"), _("RR (msec)"), _("ETCO2"),
    _("SpO2"),          _("Pulse Amplitude"), _("Resp. Rate"), _("HRV Low"),   _("HRV High"),
};
// Runs parallel to OSB_COLUMN_CHOICES: the same index means the same column, so a new column goes
// into both at the same place. The source texts differ only at index 1, "Time (min)" against
// "Time(min)", which are two separate keys for translation.
const wxString OSB_COLUMN_TITLES[OSB_COLUMN_COUNT] = {
    wxT("#"),           _("Time(min)"),       _("Heart Rate"), _("RR (msec)"), _("ETCO2"),
    _("SpO2"),          _("Pulse Amplitude"), _("Resp. Rate"), _("HRV Low"),   _("HRV High"),
};

const wxString TUTORIAL_VIDEOS_URL = wxEmptyString;
