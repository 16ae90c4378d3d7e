#pragma once

// Template 131: "Device View", eight microphone-preamp strips side by side (DeviceDlgChanStrip,
// the interfaces 8422, 8558 and KX-9), and its control ids. Strip k (0 to 7) uses the ids below
// plus k, its gain text the k-th entry of k8StripGainText.

inline constexpr int kDeviceViewTemplate = 131;

inline constexpr int k8StripCount = 8;
inline constexpr int k8StripGroup = 1033;  // "Channel 1" to "Channel 8"
inline constexpr int k8StripPower = 1001;
inline constexpr int k8StripFilter = 1009;
inline constexpr int k8StripAttenuation = 1025;
inline constexpr int k8StripSlider = 1017;
inline constexpr int k8StripGainUp = 1053;
inline constexpr int k8StripGainDown = 1061;
inline constexpr int k8StripGainText[k8StripCount] = {1041, 1043, 1045, 1047,
                                                      1049, 1050, 1051, 1052};

// Registers template 131; later calls change nothing. Returns the template id.
int registerDeviceViewDialog();
