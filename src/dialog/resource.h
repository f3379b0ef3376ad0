#pragma once

// Identifiers of the dialogs, controls, strings and commands, shared by every
// view of the dialogs.

// <windows.h> defines IDOK and IDCANCEL as macros with these same values; a
// Win32 view that includes it first keeps the macros.
#ifndef IDOK
constexpr int IDOK = 1;
#endif
#ifndef IDCANCEL
constexpr int IDCANCEL = 2;
#endif
#ifndef IDC_STATIC
constexpr int IDC_STATIC = -1;  // a control the program never addresses
#endif

// The application's icon.
constexpr int IDR_MAINFRAME = 128;
// A command of the window menu: the platform's own lie at 0xF000 and above.
constexpr unsigned IDM_ABOUTBOX = 0x0010;

constexpr int IDC_ABOUT = 1001;
constexpr int IDC_CURSOR_A = 1002;
constexpr int IDC_CURSOR_B = 1003;
constexpr int IDC_FILE_PATH = 1004;
constexpr int IDC_CONVERT_ON_OPEN = 1005;
constexpr int IDC_OPEN = 1006;
constexpr int IDC_CONNECT_POINTS = 1007;
constexpr int IDC_SHOW_GRID = 1008;
constexpr int IDC_SHOW_LABEL = 1009;
constexpr int IDC_UPPER_EDGE = 1010;
constexpr int IDC_RESULT = 1011;
constexpr int IDC_RAW_DATA = 1012;
constexpr int IDC_DURATION = 1013;
constexpr int IDC_EXIT = 1014;
constexpr int IDC_CURSOR_A_POS = 1015;
constexpr int IDC_CURSOR_B_POS = 1017;
constexpr int IDC_GRAPH = 1020;
// The Set Cursors box.
constexpr int IDC_SET_CURSOR_A = 1021;
constexpr int IDC_SET_CURSOR_B = 1022;
// The Energy Calibration box: a0, a1 and a2 of E(n) = a0 + a1 n + a2 n^2.
constexpr int IDC_CALIBRATION_A0 = 1023;
constexpr int IDC_CALIBRATION_A1 = 1024;
constexpr int IDC_CALIBRATION_A2 = 1025;
// The Region Report window's text.
constexpr int IDC_REGION_REPORT_TEXT = 1026;
// The Peak List window's list.
constexpr int IDC_PEAK_LIST = 1027;
// The Energy Calibration box's file buttons.
constexpr int IDC_CALIBRATION_LOAD = 1028;
constexpr int IDC_CALIBRATION_SAVE = 1029;
// The Reference Lines box's nuclide names.
constexpr int IDC_REFERENCE_NUCLIDES = 1030;
// The three texts under the graph: its first, middle and last channel (or
// their energies).
constexpr int IDC_AXIS_FIRST = 1050;
constexpr int IDC_AXIS_MIDDLE = 1051;
constexpr int IDC_AXIS_LAST = 1052;
// The Calibrate from Peaks box: the energy box of each row (the first row's
// here, the next ones' following it, nine rows at most), each row's
// residual (the same way), and the line under the rows that tells the fit.
constexpr int IDC_PEAK_ENERGY_FIRST = 1070;
constexpr int IDC_PEAK_FIT = 1079;
constexpr int IDC_PEAK_RESIDUAL_FIRST = 32810;

// Commands of the graph's context menu, numbered apart from the controls as
// a resource editor numbers menu commands.
constexpr int ID_GRAPH_COPY = 32771;
constexpr int ID_GRAPH_SAVE_AS = 32772;
constexpr int ID_GRAPH_COPY_REPORT = 32773;
constexpr int ID_GRAPH_LOG_SCALE = 32774;
constexpr int ID_GRAPH_SET_CURSORS = 32775;
constexpr int ID_GRAPH_ENERGY_CALIBRATION = 32776;
constexpr int ID_GRAPH_REPORT_WINDOW = 32777;
constexpr int ID_GRAPH_LOAD_BACKGROUND = 32778;
constexpr int ID_GRAPH_REMOVE_BACKGROUND = 32779;
constexpr int ID_GRAPH_SUBTRACT_BACKGROUND = 32780;
constexpr int ID_GRAPH_PEAK_LIST = 32781;
constexpr int ID_GRAPH_NEXT_PEAK = 32782;
constexpr int ID_GRAPH_PREVIOUS_PEAK = 32783;
constexpr int ID_GRAPH_ZOOM_TO_CURSORS = 32784;
constexpr int ID_GRAPH_FULL_SPECTRUM = 32785;
constexpr int ID_GRAPH_REFERENCE_LINES = 32786;
// The Peak List window's own command.
constexpr int ID_PEAKS_CALIBRATE = 32787;
