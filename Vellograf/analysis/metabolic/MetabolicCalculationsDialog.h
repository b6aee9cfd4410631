#pragma once
// The offline metabolic analysis window (analysis kinds 3, breath by breath, and
// 4, mixing chamber; window id 11032 in both): a five-page settings notebook
// (channels, test settings, training zones, custom graphs, report), "Calculate"
// builds one result row per averaging period of the block under the main
// window's centre through the data module's segment engine, the rows get their
// training zones and the anaerobic threshold is found by two lines; the graph
// shows one of eighteen graphs, and "Create and Save Report" writes a web page
// with one JPEG image per graph.
//
// GUI thread only; handlers raise the base's request flags (and the zone
// refresh), the idle pass does the work.
#include "analysis/CalculationsDialogBase.h"
#include "analysis/MetabolicColumns.h"
#include "analysis/MetabolicReport.h"
#include "analysis/MetabolicThreshold.h"
#include "analysis/MetabolicZones.h"
#include "metabolic/Subject.h"

#include <wx/datetime.h>

#include <array>
#include <functional>
#include <vector>

class CDisplayChannel;
class wxBoxSizer;
class wxButton;
class wxCheckListBox;
class wxChoice;
class wxComboBox;
class wxGrid;
class wxNotebook;
class wxBookCtrlEvent;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;

class CMetabolicCalculationsDialog : public CCalculationsDialogBase
{
public:
    enum
    {
        ID_O2_CHANNEL = 10041,
        ID_CO2_CHANNEL = 10042,
        ID_VOLUME_CHANNEL = 10043,
        ID_HR_CHANNEL = 10044,
        ID_ENERGY_CHANNEL = 10045,
        ID_RESP_RATE_CHANNEL = 10046,
        ID_CADENCE_CHANNEL = 10047,
        ID_SMO2_CHANNEL = 10048,
        ID_LOAD_SUBJECT = 10049,
        ID_SAVE_SUBJECT = 10050,
        ID_NAME = 10051,
        ID_PROTOCOL = 10052,
        ID_AGE = 10053,
        ID_SEX = 10054,
        ID_AVERAGE = 10055,
        ID_HEIGHT = 10056,
        ID_WEIGHT = 10057,
        ID_INSPIRED_O2 = 10058,
        ID_INSPIRED_CO2 = 10059,
        ID_ANALYZER_FLOW = 10060,
        ID_REPORT_RESULTS_TEXT = 10061,
        ID_HEIGHT_UNITS = 10062,
        ID_WEIGHT_UNITS = 10063,
        ID_ZONE_BASIS = 10064,
        ID_CALCULATE = 10065,
        ID_CALCULATE_AT = 10066,
        ID_HR_AT_AT = 10067,
        ID_BP_DIASTOLIC = 10068,
        ID_BP_SYSTOLIC = 10069,
        ID_STATUS = 10070,
        ID_GRAPH_FIRST = 10071, // .. 10088, graph kind = id - 10071
        ID_GRAPH_LAST = 10088,
        ID_REPORT_VIEW_PANEL = 10089,
        ID_NOTEBOOK = 10090,
        ID_CHANNELS_PAGE = 10091,
        ID_SETTINGS_PAGE = 10092,
        ID_CUSTOM_PAGE = 10094,
        ID_CUSTOM_TITLE_1 = 10095,
        ID_CUSTOM_TITLE_2 = 10096,
        ID_CUSTOM_X_1 = 10097,
        ID_CUSTOM_Y_1 = 10098,
        ID_CUSTOM_X_2 = 10099,
        ID_CUSTOM_Y_2 = 10100,
        ID_PLOT_GRAPH_1 = 10101,
        ID_PLOT_GRAPH_2 = 10102,
        ID_MAX_HR = 10103,
        ID_ZONES_PAGE = 10104,
        ID_ZONE_COLOUR_1 = 10105, // .. 10109
        ID_ZONE_LOW_1 = 10110,    // .. 10114
        ID_ZONE_HIGH_1 = 10115,   // .. 10119
        ID_ZONE_RANGE_1 = 10120,  // .. 10123
        ID_REPORT_EDITOR_PANEL = 10130,
        ID_REPORT_FIELD = 10131,
        ID_INSERT_FIELD = 10132,
        ID_REPORT_TEXT = 10133,
        ID_REPORT_HTML = 10134,
        ID_PRINT_REPORT = 10135,
        ID_CREATE_REPORT = 10136,
        ID_SAVE_AS_HTML = 10137,
        ID_HEADING_1 = 10138,
        ID_HEADING_2 = 10139,
        ID_HEADING_3 = 10140,
        ID_SELECT_LOGO = 10141,
        ID_REPORT_PAGE = 10142,
        ID_CREATE_AND_SAVE_REPORT = 10143,
        ID_LOAD_REPORT_TEMPLATE = 10144,
        ID_SAVE_REPORT_TEMPLATE = 10145,
        ID_LOGO_HINT = 10147,
        ID_ADDRESS = 10148,
        ID_TITLE = 10149,
        ID_GRAPH_WIDTH = 10150,
        ID_SECTIONS = 10151,
        ID_BEFORE_TEXT = 10152,
        ID_SIDE_TEXT = 10153,
        ID_AFTER_TEXT = 10154,
        ID_BOLD = 17382,
        ID_UNDERLINE = 17383,
        ID_ITALIC = 17384,
    };
    // Graph kinds.
    enum
    {
        GRAPH_TIME = 0,
        GRAPH_VCO2_VO2 = 1,
        GRAPH_VE_VO2 = 2,
        GRAPH_VE_VCO2 = 3,
        GRAPH_HR_VCO2_VO2 = 4,
        GRAPH_TV_VE = 5,
        GRAPH_VE_WATTS = 6,
        GRAPH_HR_VO2HR_WATTS = 7,
        GRAPH_VO2_VCO2_WATTS = 8,
        GRAPH_VENT_EQUIVALENTS = 9,
        GRAPH_REE_WATTS = 10,
        GRAPH_FAT_CARBS = 11,
        GRAPH_FAT_HR = 12,
        GRAPH_TREND_HR = 13,
        GRAPH_TREND_VO2 = 14,
        GRAPH_TREND_VCO2 = 15,
        GRAPH_CUSTOM_1 = 16,
        GRAPH_CUSTOM_2 = 17,
        GRAPH_KINDS = 18
    };
    // Where the record keeps the settings: channels (with the subject's sex and
    // units) and numeric parameters; the zones as lower, upper pairs from entry 7.
    enum
    {
        CH_O2 = 0, CH_CO2 = 1, CH_VOLUME = 2, CH_HR = 3, CH_ENERGY = 4, CH_SEX = 5, CH_WEIGHT_UNITS = 6,
        CH_HEIGHT_UNITS = 7, CH_RESP_RATE = 8, CH_CONTROL_EQUIPMENT = 9, CH_CADENCE = 10, CH_SMO2 = 11,
        CHANNEL_SLOTS = 12
    };
    enum
    {
        P_INSPIRED_O2 = 0, P_INSPIRED_CO2 = 1, P_AVERAGE = 2, P_WEIGHT_KG = 3, P_HEIGHT = 4, P_AGE = 5,
        P_ANALYZER_FLOW = 6, P_ZONE_FIRST = 7, P_MAX_HR = 18, P_BP_SYSTOLIC = 19, P_BP_DIASTOLIC = 20,
        P_ZONE_BASIS = 21, PARAMETER_COUNT = 22
    };
    enum
    {
        T_REPORT_TEMPLATE = 0, T_NAME = 1, T_PROTOCOL = 2, TEXT_COUNT = 3
    };
    static constexpr int32_t NO_CHANNEL = 1000;

    CMetabolicCalculationsDialog();
    CMetabolicCalculationsDialog(wxWindow* parent, int mode, wxWindowID id, const wxString& caption,
                                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                                 long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                              wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxMINIMIZE_BOX | wxTAB_TRAVERSAL);

    bool BreathByBreath() const { return m_metabolic_analysis_type == 1; }
    // 3 breath by breath, 4 mixing chamber: the kind bound, loaded and stored.
    int AnalysisType() const { return BreathByBreath() ? 3 : 4; }

    // ---- Binding, settings, calculation (MetabolicCalculationsDialog.cpp) ----
    bool UpdateDialogWithData(CVgfDocument* document) override;
    void OnIdle(wxIdleEvent& event) override;
    void OnChChanged(wxCommandEvent& event) override;
    void Recalculate() override;
    void UpdateResultsTable() override;
    void LoadParameterData() override;
    void SaveParameterData() override;
    void UpdateZones(bool markChanged);
    void AssignRowsToZones();
    void SetDefaultATSegments();
    void CalculateAT();
    void UpdateHRAtAT();
    void OnZoneLimitChanged(wxSpinEvent& event);
    void OnZoneBasisChanged(wxCommandEvent& event);
    void OnCalculateAT(wxCommandEvent& event);
    void OnLoadSubject(wxCommandEvent& event);
    void OnSaveSubject(wxCommandEvent& event);
    void UpdateSubjectControls();
    void UpdateSubjectFromControls();
    void OnPageChanged(wxBookCtrlEvent& event);
    void UpdateSubjectAndConditions();
    // The calculations table beside the subject's earlier tests; writes this
    // test's summary into the subject's current test data.
    void UpdateCalculationsTable();
    // The rows below the row limit as the threshold reads them.
    CMetabolicThreshold::SRows ThresholdRows() const;

    // ---- Controls (MetabolicCalculationsDialogControls.cpp) ----
    void CreateControls() override;

    // ---- Graphs (MetabolicCalculationsDialogGraphs.cpp) ----
    void UpdateGraph() override;
    void ShowSelectedGraph();
    void OnGraphMenu(wxCommandEvent& event) override;
    virtual void OnSelectGraph(wxCommandEvent& event);
    void OnRowSelected(wxCommandEvent& event) override;
    void OnRowListCheck(wxCommandEvent& event) override;
    void OnGraphCursorMoved(wxCommandEvent& event);
    void OnGraphClicked(wxCommandEvent& event);
    void OnPlotGraph(wxCommandEvent& event);
    void OnCustomYCellClicked(wxGridEvent& event);
    void PlotTimeGraph();
    void PlotVco2VsVo2Graph();
    void PlotFixedGraph(int kind);
    void PlotFatCarbsGraph();
    void PlotFatVsHrGraph();
    void PlotTrendGraph(int kind);
    void PlotCustomGraph();
    // The graph kind's menu and report name.
    static wxString GraphName(int kind);
    // The graph menu's kinds in their order, and the label of each.
    static std::vector<int> GraphMenuKinds(bool breathByBreath);
    static wxString GraphMenuLabel(int kind);
    // The 26 report headings, whose markers "[MT-" heading "]" a template holds.
    static wxString ReportHeading(int index);

    // ---- Reports (MetabolicCalculationsDialogReport.cpp) ----
    void OnCreateAndSaveReport(wxCommandEvent& event);
    void OnSaveAsHtml(wxCommandEvent& event);
    void OnSelectLogo(wxCommandEvent& event);
    void OnReportSectionSelected(wxCommandEvent& event);
    void OnLoadReportTemplate(wxCommandEvent& event);
    void OnSaveReportTemplate(wxCommandEvent& event);
    // Report page <-> report settings: the whole page, and the texts of the
    // current section (shown with the boxes the section offers).
    void StoreReportPage();
    void StoreReportSection();
    void ShowReportSection();
    void FillReportPage();
    void CreateWebReport();
    // The report page from the template of the report editor: its text shown as
    // written, each "[MT-" heading "]" replaced by its block.
    void CreateReport();
    void OnCreateReport(wxCommandEvent& event);
    // Draws the graph of `kind`, waits for it to be painted and saves its picture
    // as `file` in the images folder; the path written.
    wxString CaptureGraph(int kind, const wxString& file);
    // Saves the page and its image folder at `path`; false with `error`.
    bool SaveWebPageAs(const wxString& path, wxString& error);

    // ---- Report editor, templates and printing (MetabolicCalculationsDialogReport.cpp) ----
    enum
    {
        ID_OPEN_REPORT_EDITOR = 10155,
        ID_PREVIEW_REPORT = 10156,
    };
    // The item choice, "Insert", H1-H3 and B/I/U above the report text.
    void CreateReportEditorTools(wxPanel* panel, wxBoxSizer* sizer);
    // Shows the report editor and the report view as two more notebook pages.
    void OnOpenReportEditor(wxCommandEvent& event);
    void OnHeading1(wxCommandEvent& event);
    void OnHeading2(wxCommandEvent& event);
    void OnHeading3(wxCommandEvent& event);
    void OnBold(wxCommandEvent& event);
    void OnItalic(wxCommandEvent& event);
    void OnUnderline(wxCommandEvent& event);
    void OnInsertReportItem(wxCommandEvent& event);
    // Wraps the editor's selection (or the insertion point) in the two tags.
    void WrapReportSelection(const wxString& open, const wxString& close);
    void OnPrintReport(wxCommandEvent& event);
    void OnPreviewReport(wxCommandEvent& event);
    // Prints the last built report page into a PostScript file.
    bool PrintReportToFile(const wxString& path, wxString& error);
    bool SaveReportTemplateAs(const wxString& path, wxString& error);
    bool LoadReportTemplateFrom(const wxString& path, wxString& error);
    // Copies the chosen picture into the working folder as "logo.jpg" and makes
    // it the report's logo; false with `error` for a file that is no picture.
    bool UseLogoFile(const wxString& path, wxString& error);
    wxChoice* m_report_item_choice = nullptr;
    // Asked before a template's logo goes into the page (the file is the
    // template's, not one the user picked); null restores the message box.
    using LogoQuestion = std::function<bool(const wxString& path)>;
    static void SetLogoQuestion(LogoQuestion question);
    bool AskUseTemplateLogo(const wxString& path);
    // The picture the report's logo is copied from; empty for none.
    wxString ReportLogoSource() const;

    // The report's results heading, patient panel and test conditions, from the
    // subject controls and the volume channel's settings (which give the STPD to
    // BTPS factor when they carry a barometric pressure).
    void BuildResultsPageHtml(const CDisplayChannel* volume);
    // The display channel of the chosen volume channel; null for none.
    const CDisplayChannel* VolumeDisplayChannel() const;
    wxString m_results_heading;

    // What a test answers in place of the user: the question before a folder
    // the program did not write is deleted. Null restores the real one. (The
    // browser is the desktop's opener, default_application::OpenWatched.)
    using FolderQuestion = std::function<bool(const wxString& folder)>;
    static void SetFolderQuestion(FolderQuestion question);
    // Where the window's notices go ("No Energy Channel Selected." ...); null
    // restores the message box.
    using MessageSink = std::function<void(const wxString& text)>;
    static void SetMessageSink(MessageSink sink);
    // The colour chooser of the custom graphs' "Color" cells (it gives back the
    // starting colour when cancelled); null restores the colour dialog.
    using ColourChooser = std::function<wxColour(const wxColour& initial)>;
    static void SetColourChooser(ColourChooser chooser);
    void ShowMessage(const wxString& text);

    // ---- Controls ----
    wxBoxSizer* m_at_sizer = nullptr;
    wxStaticText* m_hr_at_at_text = nullptr;
    wxButton* m_calculate_at_button = nullptr;
    wxNotebook* m_notebook = nullptr;
    // O2, CO2, volume, heart rate, energy, respiratory rate, cadence, SmO2.
    std::array<wxComboBox*, 8> m_channel_choices{};
    std::array<wxStaticText*, 8> m_channel_labels{};
    wxStaticText* m_status_text = nullptr;
    std::array<wxSpinCtrl*, 5> m_zone_low_spin{};
    std::array<wxSpinCtrl*, 5> m_zone_high_spin{};
    std::array<wxStaticText*, 5> m_zone_range_text{};
    std::array<wxButton*, 5> m_zone_colour_button{};
    wxSpinCtrl* m_max_hr_spin = nullptr;
    wxSpinCtrlDouble* m_inspired_o2_spin = nullptr;
    wxSpinCtrlDouble* m_inspired_co2_spin = nullptr;
    wxSpinCtrlDouble* m_analyzer_flow_spin = nullptr;
    wxStaticText* m_analyzer_flow_label = nullptr;
    wxSpinCtrl* m_average_spin = nullptr;
    wxSpinCtrl* m_weight_spin = nullptr;
    wxTextCtrl* m_name_text = nullptr;
    wxTextCtrl* m_protocol_text = nullptr;
    wxSpinCtrl* m_age_spin = nullptr;
    wxSpinCtrl* m_height_spin = nullptr;
    wxComboBox* m_sex_choice = nullptr;
    wxComboBox* m_weight_units_choice = nullptr;
    wxComboBox* m_height_units_choice = nullptr;
    wxSpinCtrl* m_bp_systolic_spin = nullptr;
    wxSpinCtrl* m_bp_diastolic_spin = nullptr;
    wxComboBox* m_zone_basis_choice = nullptr;
    wxStaticText* m_zone_header_text = nullptr;
    wxPanel* m_report_view_panel = nullptr;
    wxPanel* m_report_editor_panel = nullptr;
    std::array<wxTextCtrl*, 2> m_custom_graph_title{};
    std::array<wxChoice*, 2> m_custom_x_choice{};
    std::array<wxGrid*, 2> m_custom_y_sheet{};
    wxPanel* m_report_page = nullptr;
    wxStaticText* m_logo_hint_text = nullptr;
    wxTextCtrl* m_address_text = nullptr;
    wxTextCtrl* m_title_text = nullptr;
    wxSpinCtrl* m_graph_width_spin = nullptr;
    wxCheckListBox* m_sections_list = nullptr;
    std::array<wxTextCtrl*, 3> m_section_texts{};
    std::array<wxStaticText*, 3> m_section_labels{};
    wxTextCtrl* m_report_text = nullptr;

    // ---- State ----
    int m_metabolic_analysis_type = 1;
    int m_custom_graph_index = 0;
    int m_current_graph = GRAPH_TIME;
    int m_report_section_index = 0;
    bool m_zones_changed = false;
    bool m_bound = false;
    wxDateTime m_test_date;
    CSubject m_subject;   // the document's subject, as this window edits it
    const CMetabolicColumns* m_columns = nullptr;
    CMetabolicZones m_zones;
    CMetabolicThreshold m_at;
    std::array<wxColour, 5> m_zone_colour;
    CMetabolicReport m_report_record;
    CMetabolicReport* m_report = nullptr;
    wxString m_report_page_html, m_results_folder, m_report_images_folder;
    wxString m_subject_html, m_test_conditions_html, m_calculations_html;
    std::vector<wxColour> m_custom_y_colours;
    double m_stpd_to_btps = 1.2104;
    int m_graph_row_limit = 0;
    int m_graph_x_col = 1;
    int m_max_hr = 0;
    int m_max_hr_row = -1;   // the first row of the largest heart rate
    double m_max_rel_vo2 = 0, m_min_rel_vo2 = 0, m_max_rel_vco2 = 0, m_min_rel_vco2 = 0;
    double m_max_rer = 1.5, m_min_rer = 0;
    double m_max_ve = 0, m_min_ve = 0, m_max_tv = 0, m_min_tv = 0;
    double m_max_watts = 0, m_min_watts = 0, m_max_ree = 0, m_min_ree = 0;
    double m_max_hr_value = 200;
    int m_min_hr_value = 1000;
    int m_max_fat_pct = 100, m_max_carbs_pct = 100;
    int m_hr_channel = -1, m_energy_channel = -1, m_resp_rate_channel = -1, m_cadence_channel = -1,
        m_smo2_channel = -1;
    bool m_has_watts = false;
    double m_inspired_o2 = 20.9, m_inspired_co2 = 0.04, m_weight_kg = 80;
    double m_hr_at_base = 0, m_vo2_at_base = 0, m_vco2_at_base = 0, m_hr_at_at_table = -1, m_vco2_at_at = 0;
    // Point buffers the chart draws (kept alive until the next SetData).
    std::array<ChartPointList, 4> m_graph_points;
    std::array<ChartPointList, 5> m_zone_points;
    ChartPointList m_empty_series;

private:
    void InitMetabolic();
    // Stores the record under the kind it was loaded from.
    void StoreSettings() override;
    // The channel a combo shows; -1 for none.
    int ChosenChannel(int slot) const;
    double Value(int row, int column) const;
    void SetSelCells(int rows);
    // Hands the series to the chart and sets the axes; single Y axis when
    // `axes` holds one entry.
    struct SAxis
    {
        wxString title;
        double max, min;
        wxColour colour;
    };
    void ShowSeries(const std::vector<const ChartPointList*>& series, const std::vector<wxColour>& colours,
                    const std::vector<int>& styles, const std::vector<SAxis>& axes, const SAxis& x, bool timeAxis);
    void ClearMarkers();
    bool ReportFolderQuestion(const wxString& folder);
    static FolderQuestion& FolderHook();
    static MessageSink& MessageHook();
    static ColourChooser& ColourHook();
    void PrepareResultsFolder();

    wxDECLARE_DYNAMIC_CLASS(CMetabolicCalculationsDialog);
    wxDECLARE_EVENT_TABLE();
};
