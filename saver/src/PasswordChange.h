// The /a switch: the system's screensaver password-change dialog.
#pragma once

// Calls PwdChangePasswordA of the system's MPR.DLL for "SCRSAVE"; does nothing when either is missing.
void RunPasswordChange();
