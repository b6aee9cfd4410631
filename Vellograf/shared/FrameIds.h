#pragma once

// Fixed window and command ids of the main frame. Menus, tools, accelerators and
// the frame's event table share the command ids; other windows find the frame's
// children by the window ids.

// Windows.
constexpr int ID_MAIN_FRAME = 11000;
constexpr int ID_MAIN_TOOLBAR = 11015;
constexpr int ID_VIEWS_TOOLBAR = 11016;
constexpr int ID_MACRO_TOOLBAR = 11017;
constexpr int ID_TIME_METER = 11019;
constexpr int ID_STATUS_GAUGE = 11088;
constexpr int ID_MAIN_PANEL = 11191;
constexpr int ID_MAIN_WINDOW = 11192;
constexpr int ID_ANALYSIS_WINDOW = 11193;
constexpr int ID_SCOPE_WINDOW = 11194;
constexpr int ID_XY_PANEL = 11196;
constexpr int ID_FFT_WINDOW = 11197;
constexpr int ID_JOURNAL_PANEL = 11198;
constexpr int ID_JOURNAL_EDITOR = 11214;
constexpr int ID_VIDEO_PANEL = 11204;
constexpr int ID_MEDIA_CTRL = 11205;
constexpr int ID_DEVICE_STATUS_DIALOG = 11208;
constexpr int ID_FIRST_METER = 15010;
constexpr int METER_COUNT = 32;
// A modeless analysis dialog's window id is this plus its analysis kind.
constexpr int ID_ANALYSIS_DIALOG_BASE = 11028;

// Commands.
constexpr int ID_FILE_OPEN = 5000;
constexpr int ID_FILE_NEW = 5002;
constexpr int ID_FILE_SAVE = 5003;
constexpr int ID_FILE_SAVE_AS = 5004;
constexpr int ID_FILE_EXIT = 5006;
constexpr int ID_EDIT_UNDO = 5007;
constexpr int ID_EDIT_REDO = 5008;
constexpr int ID_EDIT_CUT = 5031;
constexpr int ID_EDIT_COPY = 5032;
constexpr int ID_EDIT_PASTE = 5033;
constexpr int ID_RECENT_FILE_FIRST = 5051;
constexpr int ID_RECENT_FILE_LAST = 5060;
constexpr int ID_SHOW_MAIN_WINDOW = 11020;
constexpr int ID_SHOW_ANALYSIS = 11021;
// The analysis button: opens the analysis the Options page chose for it.
constexpr int ID_ANALYSIS_BUTTON_TOOL = 11555;
constexpr int ID_SHOW_FFT = 11023;
constexpr int ID_MARKS_DIALOG = 11024;
constexpr int ID_TOGGLE_JOURNAL = 11025;
constexpr int ID_STIMULATOR_PANEL = 11027;
constexpr int ID_HALF_DISPLAY_TIME = 11060;
constexpr int ID_ZOOM_BETWEEN_CURSORS = 11061;
constexpr int ID_DOUBLE_DISPLAY_TIME = 11063;
constexpr int ID_DUAL_CURSORS = 11066;
constexpr int ID_SINGLE_CURSOR = 11067;
constexpr int ID_PLAYBACK_DATA = 11075;
constexpr int ID_RECENT_FILES_MENU = 11080;
constexpr int ID_TOGGLE_STATUS_BAR = 11081;
constexpr int ID_MAIN_TOOLBAR_ITEM = 11084;
constexpr int ID_VIEWS_TOOLBAR_ITEM = 11085;
constexpr int ID_MACRO_TOOLBAR_ITEM = 11086;
constexpr int ID_METER_PANEL = 11091;
constexpr int ID_SHOW_VIDEO = 11098;
constexpr int ID_VIDEO_OFFSET_FROM_CURSORS = 11099;
constexpr int ID_RESET_CHANNEL_SIZE = 11105;
constexpr int ID_RESET_MARK_LOCATIONS = 11684;
constexpr int ID_FIND_HARDWARE = 11119;
constexpr int ID_OFFLINE_METABOLIC = 11138;
constexpr int ID_DEVICE_POLL_TIMER = 11552;
constexpr int ID_PLAYBACK_TIMER = 11553;
constexpr int ID_MACRO_TIMER = 11554;
constexpr int ID_VIEWS_MENU = 11558;
constexpr int ID_FIRST_VIEW = 11566;
constexpr int ID_MANAGE_SCRIPTS = 13495;
constexpr int ID_FIRST_SCRIPT = 13496;   // one per script entry
constexpr int ID_LAST_SCRIPT = 13596;
constexpr int ID_RECORD_TOOL = 13612;
constexpr int ID_PREVIEW_TOOL = 13613;
constexpr int ID_EDIT_MACRO = 13625;
constexpr int ID_MACRO_OFF = 13627;
constexpr int ID_MAIN_SCROLLBAR = 13872;
constexpr int ID_EEG_SCROLLBAR = 13873;
constexpr int ID_EEG_CHART = 13972;
constexpr int ID_EEG_IMPEDANCE_VIEW = 11200;
// The impedance pane; also the analysis menu's "View Impedances".
constexpr int ID_EEG_IMPEDANCE_PANE = 11150;
constexpr int ID_EXTERNAL_SETUP_FIRST = 13732;
constexpr int ID_EXTERNAL_ENABLE_FIRST = 13752;
constexpr int ID_EXTERNAL_MENU_FIRST = 13772;
constexpr int ID_FIND_NEXT = 11120;
constexpr int ID_EXPERIMENT_INTRODUCTION = 13490;
constexpr int ID_EXPERIMENT_BACKGROUND = 13491;
constexpr int ID_EXPERIMENT_SETUP = 13492;
constexpr int ID_EXPERIMENT_LAB = 13493;
constexpr int ID_EXPERIMENT_APPENDIX = 13494;
constexpr int ID_RESET_FACTORY_DEFAULT = 11073;
constexpr int ID_SET_CONFIGURATION = 11074;
constexpr int ID_FIND = 5035;
constexpr int ID_GO_TO_TIME = 11123;
constexpr int ID_ADD_MARK = 11103;
constexpr int ID_HIDE_IMAGE_MARKS = 11685;
constexpr int ID_FIRST_PRESET_MARK = 11946;
constexpr int ID_LAST_PRESET_MARK = 11968;
constexpr int ID_VIDEO_CAPTURE_SETUP = 11241;
// The image pane (a macro step shows it too).
constexpr int CMD_IMAGE_PANE = 11095;

// Indexes of the menus in the menu bar.
constexpr int MENU_INDEX_VIEW = 2;
constexpr int MENU_INDEX_ADVANCED = 5;
constexpr int MENU_INDEX_EXTERNAL_DEVICES = 6;
