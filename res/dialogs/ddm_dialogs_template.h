#pragma once

// The Domain Manager dialogs: dialog 105, "DDM User Login", and dialog 150, "DDM Server
// Connection".

inline constexpr int kDdmLoginDialog = 105;
inline constexpr int kDdmLoginUser = 1250;
inline constexpr int kDdmLoginPassword = 1254;
inline constexpr int kDdmLoginServer = 1256;
inline constexpr int kDdmLoginStatus = 1258;
inline constexpr int kDdmLoginButton = 1261;
inline constexpr int kDdmServerButton = 1439;

inline constexpr int kDdmServerDialog = 150;
inline constexpr int kDdmAutoRadio = 1277;
inline constexpr int kDdmManualRadio = 1279;
inline constexpr int kDdmServerEdit = 1283;
inline constexpr int kDdmPortText = 1289;
inline constexpr int kDdmDiscoveryStatus = 1295;
inline constexpr int kDdmUseThisServer = 1299;
inline constexpr int kDdmServerLabel = 1302;
inline constexpr int kDdmPortLabel = 1305;

// Register the templates (once) and return their ids.
int registerDdmLoginTemplate();
int registerDdmServerTemplate();
