// Resource symbols of the framework probe.
#pragma once

#define IDD_PROBE 200
#define IDC_PROBE_TEXT 201
#define IDC_PROBE_FAIL 202
#define IDC_PROBE_APPEND 203
#define IDC_PROBE_NESTED 204
// Only in the probe's language library: an icon static and its icon.
#define IDC_PROBE_ICON 205
#define IDI_PROBE_LIBRARY 300
