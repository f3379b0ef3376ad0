#pragma once

// Identifiers of the dialogs, controls, strings and commands.

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_STATIC = -1;  // a control the program never addresses

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;
constexpr int IDD_MAIN_DIALOG = 102;
constexpr int IDR_MAINFRAME = 128;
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

// The application's name: the caption of every message box.
constexpr const char* kAppName = "Tavrin data processor";
