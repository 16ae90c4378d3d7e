#pragma once

// Menu and toolbar templates: constant tables in res/, one entry per line, registered by id
// like dialog templates (template_registry.h).
//
// A menu template is a run of entries: Popup opens a pop-up (its text is the menu title) that
// the matching End closes; Item is a command with its id; Separator a line. A toolbar
// template lists its buttons by command id and image index (an image of the window's image
// list); command 0 is a separator, which a window may widen into a slot for a control.

#include <span>
#include <vector>

enum class MenuEntryKind { Popup, Item, Separator, End };

struct MenuEntry {
    MenuEntryKind kind;
    int command;  // Item: the command id; else 0
    const wchar_t* text;
};

struct MenuTemplate {
    int id;
    std::span<const MenuEntry> entries;
};

struct ToolBarButton {
    int command;  // 0: separator
    int image;    // index in the window's image list; -1 for a separator
};

struct ToolBarTemplate {
    int id;
    std::span<const ToolBarButton> buttons;
};

bool registerMenuTemplate(const MenuTemplate& menu);
const MenuTemplate* findMenuTemplate(int id);
bool registerToolBarTemplate(const ToolBarTemplate& toolbar);
const ToolBarTemplate* findToolBarTemplate(int id);
