#pragma once

// Dialog 141, "Dante Interfaces": the primary and secondary Dante interface.

inline constexpr int kInterfacesDialog = 141;
inline constexpr int kPrimaryCombo = 1117;
inline constexpr int kSecondaryCombo = 1119;
inline constexpr int kPrimaryAddress = 1121;
inline constexpr int kPrimaryMac = 1123;
inline constexpr int kSecondaryAddress = 1130;
inline constexpr int kSecondaryMac = 1133;

// Registers the template (once) and returns its id.
int registerInterfacesTemplate();
