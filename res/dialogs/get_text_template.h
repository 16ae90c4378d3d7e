#pragma once

// Dialog 219: a prompt over one line of text, with OK and Cancel.

inline constexpr int kGetTextDialog = 219;
inline constexpr int kGetTextEdit = 1874;
inline constexpr int kGetTextPrompt = 1886;

// Registers the template (once) and returns its id.
int registerGetTextTemplate();
