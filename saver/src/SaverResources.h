// Resource identifiers of quorsaver.scr, shared by its code and its resource script.
#pragma once

#define IDI_QUORVANE 1
#define IDD_PLACEHOLDER 100
#define IDC_PLACEHOLDER_TEXT 1001
