#pragma once

// Message boxes. Every box of the program goes through messageBox, which hands it to one hook:
// by default a modal QMessageBox; tests replace the hook to see each box and answer it without
// showing anything. A box asked for on another thread is shown on the user-interface thread
// while the asking thread waits for the answer.
//
// The fixed texts and titles of the boxes are in message_texts.h.

#include <functional>
#include <string>
#include <string_view>

class QWidget;

enum class MessageBoxIcon { None, Exclamation, Stop, Question, Information };
enum class MessageBoxButtons { Ok, OkCancel, YesNo };

struct MessageBoxRequest {
    QWidget* parent = nullptr;
    std::wstring text;
    std::wstring title;
    MessageBoxIcon icon = MessageBoxIcon::None;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
};

// Answers a box with IDOK, IDCANCEL, IDYES or IDNO.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Shows a box and returns the button chosen: IDOK, IDCANCEL, IDYES or IDNO (closing an OK/
// Cancel box counts as IDCANCEL, a Yes/No box as IDNO).
int messageBox(QWidget* parent, std::wstring_view text, std::wstring_view title,
               MessageBoxIcon icon, MessageBoxButtons buttons = MessageBoxButtons::Ok);

// Replaces the hook and returns the one it replaces; an empty hook restores the QMessageBox.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);
