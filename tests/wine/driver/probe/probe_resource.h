// Resource symbols of the framework probe.
#pragma once

#define IDD_PROBE 200
#define IDC_PROBE_TEXT 201
#define IDC_PROBE_FAIL 202
#define IDC_PROBE_APPEND 203
