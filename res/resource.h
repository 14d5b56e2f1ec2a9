// Resource symbols shared by the resource script and the code.
#pragma once

#define IDD_TALLISK_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_CHECK 1000
#define IDC_VERSION 1001
#define IDC_RESULTS 1002
#define IDC_COPY 1003

// The help command that F1 sends to the dialog.
#define ID_HELP 0xE146

// Strings of the framework layer; a language library may supply its own.
#define IDS_FW_OUT_OF_MEMORY 0xF100
#define IDS_FW_HELP_FAILED 0xF101
#define IDS_FW_INTERNAL_ERROR 0xF102
