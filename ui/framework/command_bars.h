#pragma once

// CommandBars: a window's menu bar, toolbar and status bar, reached by command id as the
// window code reaches its controls by control id. Every menu item and tool button of a
// command runs the window's OnCommand(command, Clicked); the command's enable, check and text
// state is set once for all its items and buttons.
//
// - Menu: loaded from a menu template (bar_templates.h) into a menu bar above the client
//   area. Items are inserted after a given command, appended to a pop-up, removed by command
//   or by position. A pop-up menu (context menu) is built from a template's pop-up and run at
//   a screen position (runPopupMenu).
// - Toolbar: loaded from a toolbar template under the menu bar, with the window's image list.
//   Buttons are shown or hidden, change their image, carry tool tips (text per command), and
//   may be drop-down buttons (the arrow runs OnCommand(command, DropDown)). A separator can be
//   made a slot of a given width that holds a control of the window (a combo box, a text).
// - Status bar: panes by indicator id under the client area, each with a text and a width
//   (or stretching); a click on the bar runs OnCommand(bar id, Clicked) and lastClickedPane
//   names the indicator hit.
//
// User-interface thread only. The bars are children of the window and live as long as it.

#include <QAction>
#include <QMenu>
#include <QRect>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/framework/bar_templates.h"

class Dialog;
class ImageList;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolBar;

class CommandBars {
public:
    explicit CommandBars(Dialog& window);
    ~CommandBars();
    CommandBars(const CommandBars&) = delete;
    CommandBars& operator=(const CommandBars&) = delete;

    // --- Menu ----------------------------------------------------------------------------------
    // Builds the menu bar from a menu template; false when the template is not registered.
    bool loadMenu(int menuTemplateId);
    QMenuBar* menuBar() const { return menuBar_; }
    // The pop-up at a position of the menu bar; null when there is none.
    QMenu* subMenu(int index) const;
    // Inserts an item after the item of `afterCommand`, in the same pop-up; null when that
    // command has no menu item.
    QAction* insertAfter(int afterCommand, int command, std::wstring_view text);
    QAction* append(QMenu* menu, int command, std::wstring_view text);
    void appendSeparator(QMenu* menu);
    // Removes the menu items of a command; false when it had none.
    bool removeCommand(int command);
    // Removes the item (or separator) at a position of a pop-up.
    bool removeAt(QMenu* menu, int position);

    // --- Toolbar ---------------------------------------------------------------------------------
    // Builds the toolbar from a toolbar template with the images of `images` (kept by the
    // caller for the window's life); false when the template is not registered.
    bool loadToolBar(int toolBarTemplateId, const ImageList* images);
    QToolBar* toolBar() const { return toolBar_; }
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    // The command of the button at an index; 0 for a separator or slot.
    int buttonCommand(int index) const;
    void showButton(int command, bool show);
    void setButtonImage(int command, int image);
    int buttonImage(int command) const;
    // The button at an index, in the window's client coordinates of the toolbar's parent.
    QRect buttonRect(int index) const;
    // Makes the separator at an index a slot `width` pixels wide holding `control` (which the
    // toolbar then owns); null control: an empty spacer. False when the index is no separator.
    bool setSlot(int index, QWidget* control, int width);
    void setSlotWidth(int index, int width);
    // Shows or hides a slot with its control.
    void showSlot(int index, bool show);
    int slotWidth(int index) const;
    // Makes the button of a command a drop-down button with a menu (owned by the caller).
    void setDropDown(int command, QMenu* menu);
    void setToolTip(int command, std::wstring_view text);
    std::wstring toolTip(int command) const;

    // --- Status bar ------------------------------------------------------------------------------
    // Creates the status bar (id `barId`) with one pane per indicator id, in order.
    void createStatusBar(int barId, std::span<const int> indicators);
    QStatusBar* statusBar() const { return statusBar_; }
    void setPaneText(int indicator, std::wstring_view text);
    std::wstring paneText(int indicator) const;
    // A fixed width in pixels, or stretch to take the room left.
    void setPaneWidth(int indicator, int width, bool stretch);
    // The indicator of the pane the user clicked last; 0 when none.
    int lastClickedPane() const { return lastClickedPane_; }

    // --- Commands (menu items and tool buttons together)
    // -------------------------------------------
    void enableCommand(int command, bool enable);
    // Holds a command disabled whatever enableCommand set, or lets it go: then the state
    // enableCommand set last shows again (enabled when it set none).
    void holdCommand(int command, bool hold);
    void checkCommand(int command, bool check);
    void setCommandText(int command, std::wstring_view text);
    bool isCommandEnabled(int command) const;
    bool isCommandChecked(int command) const;
    std::wstring commandText(int command) const;
    // The first menu item (else tool button) of a command; null when none.
    QAction* action(int command) const;
    // Runs a command as a click of its item would; false when it is disabled or unknown.
    bool trigger(int command);

private:
    QAction* makeAction(int command, std::wstring_view text, QObject* parent);
    void addMenuEntries(QMenu* menu, std::span<const MenuEntry>& entries);
    void forget(QAction* action);
    // Gives the command's items and buttons its state: enabled as set, unless held.
    void applyEnabled(int command);

    Dialog& window_;
    // The context of every connection to this object: they end when it does.
    std::unique_ptr<QObject> guard_;
    QMenuBar* menuBar_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    const ImageList* images_ = nullptr;
    std::multimap<int, QAction*> menuActions_;
    // Toolbar entries by index: the button's command (0 separator) and its action.
    struct Button {
        int command = 0;
        int image = -1;
        QAction* action = nullptr;
        QAction* slot = nullptr;  // the control placed in a separator slot
        int slotWidth = 0;
    };
    std::vector<Button> buttons_;
    std::map<int, QLabel*> panes_;
    std::map<int, bool> enabled_;  // by command: the state enableCommand set last
    std::set<int> held_;
    int lastClickedPane_ = 0;
};

// Runs the pop-up at `popupIndex` of a menu template at a screen position; the command
// chosen goes to the window's OnCommand and is returned (0 when none was chosen). Disabled
// commands are given by `disabled`.
int runPopupMenu(Dialog& window, int menuTemplateId, int popupIndex, QPoint screenPos,
                 std::span<const int> disabled = {});
// The same pop-up as a menu, for a caller that runs it itself (tests). Owned by the caller.
std::unique_ptr<QMenu> buildPopupMenu(int menuTemplateId, int popupIndex);
