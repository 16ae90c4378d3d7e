/*
 * Builds a window's menu bar, toolbar and status bar from templates and ties their entries to
 * integer command ids. Menu items go into the multimap menuActions_ and toolbar entries into
 * buttons_, so a state change for a command walks both. Clicks travel the other way, from a
 * QAction or a pane's event filter to the window's OnCommand. The load and create calls come
 * first, since the toolbar and pane methods work on what those calls recorded. The free functions
 * at the end build and run a context menu that never enters these tables; its command ids travel
 * in the actions' data.
 */
#include "ui/framework/command_bars.h"

#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/framework/bar_templates.h"
#include "ui/framework/dialog.h"
#include "ui/framework/image_list.h"
#include "ui/framework/qt_text.h"

namespace {

// Reports a click on a status-bar pane.
class PaneClickFilter : public QObject {
public:
    // The parent is the pane being watched, so the filter is deleted together with it.
    PaneClickFilter(QObject* parent, std::function<void()> clicked)
        : QObject(parent), clicked_(std::move(clicked)) {}

    // Reacts to the release of any mouse button. The event is then passed on rather than consumed,
    // so the label still gets its normal handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) clicked_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> clicked_;
};

// Adds the entries of one pop-up level (up to its End) to a menu; `onItem` sees every item.
template <class OnItem>
void addEntries(QMenu* menu, std::span<const MenuEntry>& entries, OnItem onItem) {
    // The span is taken by reference, so each level consumes its entries for its caller too. For
    // Popup A, Item 1, Popup B, Item 2, End, Item 3, End the nested call eats Item 2 and the first
    // End, and the outer level goes on with Item 3, still in A. A level also ends when the entries
    // run out.
    while (!entries.empty()) {
        const MenuEntry entry = entries.front();
        entries = entries.subspan(1);
        switch (entry.kind) {
            case MenuEntryKind::End:
                return;
            case MenuEntryKind::Separator:
                menu->addSeparator();
                break;
            case MenuEntryKind::Item:
                onItem(menu, entry);
                break;
            case MenuEntryKind::Popup:
                addEntries(menu->addMenu(toQString(entry.text)), entries, onItem);
                break;
        }
    }
}

}  // namespace

CommandBars::CommandBars(Dialog& window) : window_(window), guard_(std::make_unique<QObject>()) {}

CommandBars::~CommandBars() = default;

// Common origin of menu items and tool buttons. It only creates and connects the action; the
// caller must add it to a menu or bar and record it in menuActions_ or buttons_, or later state
// changes won't reach it.
QAction* CommandBars::makeAction(int command, std::wstring_view text, QObject* parent) {
    auto* action = new QAction(toQString(text), parent);
    action->setData(command);
    // An item created while its command is held must start disabled, because holdCommand only
    // touches the actions that exist when it is called.
    if (held_.contains(command)) action->setEnabled(false);
    QObject::connect(action, &QAction::triggered, guard_.get(),
                     [this, command] { window_.OnCommand(command, ControlNotify::Clicked); });
    // Covers actions deleted from outside, for instance with their parent menu: the entry goes
    // away before anyone can use the dangling pointer. With guard_ as context, actions that die
    // after this object no longer call into it.
    QObject::connect(action, &QObject::destroyed, guard_.get(), [this, action] { forget(action); });
    return action;
}

// Compares addresses only and never dereferences the action, which matters because it also runs
// from the destroyed signal, when the QAction part is already gone. Matching by value is needed as
// one command may have several items.
void CommandBars::forget(QAction* action) {
    for (auto it = menuActions_.begin(); it != menuActions_.end();) {
        it = it->second == action ? menuActions_.erase(it) : std::next(it);
    }
}

// A second call keeps the existing menu bar and adds the new template's entries behind the old
// ones.
bool CommandBars::loadMenu(int menuTemplateId) {
    const MenuTemplate* menu = findMenuTemplate(menuTemplateId);
    if (menu == nullptr) return false;
    if (menuBar_ == nullptr) {
        menuBar_ = new QMenuBar(&window_);
        window_.frameLayout()->setMenuBar(menuBar_);
    }
    std::span<const MenuEntry> entries = menu->entries;
    // Walks the top level only: addMenuEntries advances `entries` past the pop-up's End, so the
    // next turn starts at the following top-level entry. Separators and stray Ends at this level
    // are skipped.
    while (!entries.empty()) {
        const MenuEntry entry = entries.front();
        entries = entries.subspan(1);
        if (entry.kind == MenuEntryKind::Popup) {
            QMenu* popup = menuBar_->addMenu(toQString(entry.text));
            addMenuEntries(popup, entries);
        } else if (entry.kind == MenuEntryKind::Item) {
            // The parent is the menu bar and not a QMenu, which is how insertAfter recognises a
            // top-level item and declines it.
            QAction* action = makeAction(entry.command, entry.text, menuBar_);
            menuBar_->addAction(action);
            menuActions_.emplace(entry.command, action);
        }
    }
    return true;
}

void CommandBars::addMenuEntries(QMenu* menu, std::span<const MenuEntry>& entries) {
    addEntries(menu, entries, [this](QMenu* into, const MenuEntry& entry) {
        append(into, entry.command, entry.text);
    });
}

// The index counts plain top-level items as well as pop-ups; at a plain item the result is null.
QMenu* CommandBars::subMenu(int index) const {
    if (menuBar_ == nullptr) return nullptr;
    const QList<QAction*> actions = menuBar_->actions();
    if (index < 0 || index >= actions.size()) return nullptr;
    return actions[index]->menu();
}

QAction* CommandBars::append(QMenu* menu, int command, std::wstring_view text) {
    if (menu == nullptr) return nullptr;
    QAction* action = makeAction(command, text, menu);
    menu->addAction(action);
    menuActions_.emplace(command, action);
    return action;
}

void CommandBars::appendSeparator(QMenu* menu) {
    if (menu != nullptr) menu->addSeparator();
}

QAction* CommandBars::insertAfter(int afterCommand, int command, std::wstring_view text) {
    const auto it = menuActions_.find(afterCommand);
    if (it == menuActions_.end()) return nullptr;
    QAction* after = it->second;
    auto* menu = qobject_cast<QMenu*>(after->parent());
    if (menu == nullptr) return nullptr;
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(after);
    QAction* action = makeAction(command, text, menu);
    // insertAction places the new item before the given one, and at the end when given null. With
    // items 10, 20, 30, inserting after 20 finds at = 1 and goes before 30; inserting after 30
    // finds at = 2, has no successor and appends.
    menu->insertAction(at + 1 < actions.size() ? actions[at + 1] : nullptr, action);
    menuActions_.emplace(command, action);
    return action;
}

// Only menu items are removed; a toolbar button of the command stays. The enabled and held states
// are kept as well, so if the command is held, an item added for it later starts disabled.
bool CommandBars::removeCommand(int command) {
    const auto [first, last] = menuActions_.equal_range(command);
    if (first == last) return false;
    // The pointers are copied and the map entries erased before any delete, because each delete
    // emits destroyed and so runs forget, which erases from the same map and would invalidate the
    // iterators of this loop.
    std::vector<QAction*> doomed;
    for (auto it = first; it != last; ++it) {
        doomed.push_back(it->second);
    }
    menuActions_.erase(command);
    for (QAction* action : doomed) {
        delete action;
    }
    return true;
}

// The position counts separators, as they are actions of the menu too.
bool CommandBars::removeAt(QMenu* menu, int position) {
    if (menu == nullptr) return false;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size()) return false;
    QAction* action = actions[position];
    forget(action);
    menu->removeAction(action);
    // Items from append and separators have the menu as parent and are deleted here. An action
    // with another parent is only taken out of the menu, since its owner will delete it.
    if (action->parent() == menu) delete action;
    return true;
}

bool CommandBars::loadToolBar(int toolBarTemplateId, const ImageList* images) {
    const ToolBarTemplate* toolbar = findToolBarTemplate(toolBarTemplateId);
    if (toolbar == nullptr) return false;
    // The pointer is kept, not copied, because setButtonImage looks up icons later. A repeated
    // load replaces it and appends its buttons to the existing toolbar; the icon size is set only
    // when the toolbar is first created.
    images_ = images;
    if (toolBar_ == nullptr) {
        toolBar_ = new QToolBar(&window_);
        toolBar_->setMovable(false);
        toolBar_->setFloatable(false);
        if (images_ != nullptr) toolBar_->setIconSize(images_->imageSize());
        window_.frameLayout()->insertWidget(0, toolBar_);
    }
    for (const ToolBarButton& b : toolbar->buttons) {
        Button button{b.command, b.image, nullptr, nullptr, 0};
        // Command 0 marks a separator. It still takes a place in buttons_, so the indexes used by
        // buttonRect and the slot methods match the template's order.
        if (b.command == 0) {
            button.action = toolBar_->addSeparator();
        } else {
            button.action = makeAction(b.command, L"", toolBar_);
            if (images_ != nullptr) button.action->setIcon(images_->icon(b.image));
            toolBar_->addAction(button.action);
        }
        buttons_.push_back(button);
    }
    return true;
}

int CommandBars::buttonCommand(int index) const {
    if (index < 0 || index >= buttonCount()) return 0;
    return buttons_[static_cast<std::size_t>(index)].command;
}

void CommandBars::showButton(int command, bool show) {
    for (Button& button : buttons_) {
        // Every separator has command 0, so without the second test a call with 0 would show or
        // hide all of them. The other per-command loops over buttons_ exclude 0 for the same
        // reason.
        if (button.command == command && button.command != 0) button.action->setVisible(show);
    }
}

void CommandBars::setButtonImage(int command, int image) {
    for (Button& button : buttons_) {
        if (button.command != command || button.command == 0) continue;
        // The image number is stored even without an image list, so buttonImage reports it either
        // way.
        button.image = image;
        if (images_ != nullptr) button.action->setIcon(images_->icon(image));
    }
}

int CommandBars::buttonImage(int command) const {
    for (const Button& button : buttons_) {
        if (button.command == command && button.command != 0) return button.image;
    }
    return -1;
}

QRect CommandBars::buttonRect(int index) const {
    if (toolBar_ == nullptr || index < 0 || index >= buttonCount()) return {};
    const Button& button = buttons_[static_cast<std::size_t>(index)];
    // In a filled slot the separator is hidden and has no useful geometry; the slot's own action
    // gives the rectangle.
    QAction* action = button.slot != nullptr ? button.slot : button.action;
    const QRect rect = toolBar_->actionGeometry(action);
    return QRect(toolBar_->mapTo(&window_, rect.topLeft()), rect.size());
}

bool CommandBars::setSlot(int index, QWidget* control, int width) {
    if (toolBar_ == nullptr || buttonCommand(index) != 0 || index >= buttonCount()) return false;
    Button& button = buttons_[static_cast<std::size_t>(index)];
    if (button.slot != nullptr) {
        toolBar_->removeAction(button.slot);
        // The widget action owns its control, so replacing a slot destroys the control that was in
        // it. Callers must not use the old control's pointer after this.
        delete button.slot;
        button.slot = nullptr;
    }
    QWidget* holder = control != nullptr ? control : new QWidget(toolBar_);
    // The control goes in front of the separator, which is then hidden and not removed. It keeps
    // its entry in buttons_, so no index shifts, and it remains the anchor if the slot is filled
    // again.
    button.slot = toolBar_->insertWidget(button.action, holder);
    button.action->setVisible(false);
    setSlotWidth(index, width);
    return true;
}

void CommandBars::setSlotWidth(int index, int width) {
    if (index < 0 || index >= buttonCount()) return;
    Button& button = buttons_[static_cast<std::size_t>(index)];
    // The width is recorded before the check for a slot, so slotWidth returns it even where no
    // control has been placed.
    button.slotWidth = width;
    if (button.slot == nullptr) return;
    if (QWidget* holder = toolBar_->widgetForAction(button.slot)) holder->setFixedWidth(width);
}

void CommandBars::showSlot(int index, bool show) {
    if (index < 0 || index >= buttonCount()) return;
    if (QAction* slot = buttons_[static_cast<std::size_t>(index)].slot) slot->setVisible(show);
}

int CommandBars::slotWidth(int index) const {
    if (index < 0 || index >= buttonCount()) return 0;
    return buttons_[static_cast<std::size_t>(index)].slotWidth;
}

void CommandBars::setDropDown(int command, QMenu* menu) {
    if (toolBar_ == nullptr) return;
    for (Button& button : buttons_) {
        if (button.command != command || command == 0) continue;
        button.action->setMenu(menu);
        auto* tool = qobject_cast<QToolButton*>(toolBar_->widgetForAction(button.action));
        if (tool == nullptr) continue;
        // The button splits in two: its main part still triggers the command, and only the arrow
        // opens the menu. aboutToShow comes before the menu appears, so the window's DropDown
        // handler can still adjust its items.
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        QObject::connect(menu, &QMenu::aboutToShow, guard_.get(),
                         [this, command] { window_.OnCommand(command, ControlNotify::DropDown); });
    }
}

void CommandBars::setToolTip(int command, std::wstring_view text) {
    for (Button& button : buttons_) {
        if (button.command == command && command != 0) button.action->setToolTip(toQString(text));
    }
}

std::wstring CommandBars::toolTip(int command) const {
    for (const Button& button : buttons_) {
        if (button.command == command && command != 0) return fromQString(button.action->toolTip());
    }
    return {};
}

void CommandBars::createStatusBar(int barId, std::span<const int> indicators) {
    if (statusBar_ == nullptr) {
        statusBar_ = new QStatusBar(&window_);
        statusBar_->setSizeGripEnabled(false);
        window_.frameLayout()->addWidget(statusBar_);
    }
    for (const int indicator : indicators) {
        auto* pane = new QLabel(statusBar_);
        auto* filter = new PaneClickFilter(pane, [this, barId, indicator] {
            // Every pane reports the same bar id, so the indicator must be stored before OnCommand
            // runs; the handler reads it through lastClickedPane.
            lastClickedPane_ = indicator;
            window_.OnCommand(barId, ControlNotify::Clicked);
        });
        pane->installEventFilter(filter);
        statusBar_->addWidget(pane);
        panes_[indicator] = pane;
    }
}

void CommandBars::setPaneText(int indicator, std::wstring_view text) {
    const auto it = panes_.find(indicator);
    if (it != panes_.end()) it->second->setText(toQString(text));
}

std::wstring CommandBars::paneText(int indicator) const {
    const auto it = panes_.find(indicator);
    return it != panes_.end() ? fromQString(it->second->text()) : std::wstring();
}

void CommandBars::setPaneWidth(int indicator, int width, bool stretch) {
    const auto it = panes_.find(indicator);
    if (it == panes_.end()) return;
    QLabel* pane = it->second;
    // A status bar takes the stretch factor only in addWidget, so the pane is removed and added
    // again. It comes back as the last pane: with panes 1, 2, 3, a call for 1 alone gives 2, 3, 1,
    // while calls for 1, 2 and 3 in turn restore the order.
    statusBar_->removeWidget(pane);
    if (stretch) {
        pane->setMinimumWidth(width);
        // Lifts the maximum that an earlier setFixedWidth may have left; otherwise the pane could
        // not grow.
        pane->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        pane->setFixedWidth(width);
    }
    statusBar_->addWidget(pane, stretch ? 1 : 0);
    // removeWidget hides the pane, and adding it again does not reliably undo that.
    pane->show();
}

void CommandBars::enableCommand(int command, bool enable) {
    enabled_[command] = enable;
    applyEnabled(command);
}

void CommandBars::holdCommand(int command, bool hold) {
    // A hold is a flag and not a count: two holds are ended by one release.
    if (hold == held_.contains(command)) return;
    if (hold) {
        held_.insert(command);
    } else {
        held_.erase(command);
    }
    applyEnabled(command);
}

void CommandBars::applyEnabled(int command) {
    const auto set = enabled_.find(command);
    // A hold outranks the stored state without changing it. After enableCommand(5, false), a hold
    // and enableCommand(5, true), command 5 is still disabled; releasing the hold then enables it.
    // A command with no stored state counts as enabled.
    const bool enable = !held_.contains(command) && (set == enabled_.end() || set->second);
    const auto [first, last] = menuActions_.equal_range(command);
    for (auto it = first; it != last; ++it) {
        it->second->setEnabled(enable);
    }
    for (Button& button : buttons_) {
        if (button.command == command && command != 0) button.action->setEnabled(enable);
    }
}

void CommandBars::checkCommand(int command, bool check) {
    const auto [first, last] = menuActions_.equal_range(command);
    for (auto it = first; it != last; ++it) {
        // setChecked has no effect on an action that is not checkable. Once checkable, the action
        // also flips its own check on a click, before OnCommand is called. Setting the check from
        // here does not run the command.
        it->second->setCheckable(true);
        it->second->setChecked(check);
    }
    for (Button& button : buttons_) {
        if (button.command != command || command == 0) continue;
        button.action->setCheckable(true);
        button.action->setChecked(check);
    }
}

// Changes the menu items only; toolbar buttons keep their text.
void CommandBars::setCommandText(int command, std::wstring_view text) {
    const auto [first, last] = menuActions_.equal_range(command);
    for (auto it = first; it != last; ++it) {
        it->second->setText(toQString(text));
    }
}

QAction* CommandBars::action(int command) const {
    const auto it = menuActions_.find(command);
    if (it != menuActions_.end()) return it->second;
    for (const Button& button : buttons_) {
        if (button.command == command && command != 0) return button.action;
    }
    return nullptr;
}

// Like the other queries below, it reads one action as representative of the command; an unknown
// command counts as disabled.
bool CommandBars::isCommandEnabled(int command) const {
    const QAction* a = action(command);
    return a != nullptr && a->isEnabled();
}

bool CommandBars::isCommandChecked(int command) const {
    const QAction* a = action(command);
    return a != nullptr && a->isChecked();
}

std::wstring CommandBars::commandText(int command) const {
    const QAction* a = action(command);
    return a != nullptr ? fromQString(a->text()) : std::wstring();
}

bool CommandBars::trigger(int command) {
    QAction* a = action(command);
    if (a == nullptr || !a->isEnabled()) return false;
    // Runs OnCommand synchronously through the triggered connection, so the handler has finished
    // when this returns. The handler may remove the item, so the action must not be used
    // afterwards.
    a->trigger();
    return true;
}

// popupIndex counts top-level pop-ups only, from 0. Items and separators between them are skipped,
// and an index that is never reached gives null.
std::unique_ptr<QMenu> buildPopupMenu(int menuTemplateId, int popupIndex) {
    const MenuTemplate* menu = findMenuTemplate(menuTemplateId);
    if (menu == nullptr) return nullptr;
    std::span<const MenuEntry> entries = menu->entries;
    int index = 0;
    while (!entries.empty()) {
        const MenuEntry entry = entries.front();
        entries = entries.subspan(1);
        if (entry.kind != MenuEntryKind::Popup) continue;
        auto popup = std::make_unique<QMenu>(toQString(entry.text));
        // A pop-up before the wanted one must be built as well, because reading its entries is
        // what moves the span past its End. For popupIndex 1 the first menu is filled, fails the
        // test 0 == 1 and is deleted; the second passes.
        addEntries(popup.get(), entries, [](QMenu* into, const MenuEntry& item) {
            into->addAction(toQString(item.text))->setData(item.command);
        });
        if (index++ == popupIndex) return popup;
    }
    return nullptr;
}

int runPopupMenu(Dialog& window, int menuTemplateId, int popupIndex, QPoint screenPos,
                 std::span<const int> disabled) {
    const std::unique_ptr<QMenu> popup = buildPopupMenu(menuTemplateId, popupIndex);
    if (popup == nullptr) return 0;
    for (QAction* action : popup->actions()) {
        for (const int command : disabled) {
            if (action->data().toInt() == command) action->setEnabled(false);
        }
    }
    // Blocks until the user picks an item or dismisses the menu, in which case the result is null.
    // These actions are not connected to the window, so the OnCommand call below is the only
    // report.
    const QAction* chosen = popup->exec(screenPos);
    if (chosen == nullptr) return 0;
    const int command = chosen->data().toInt();
    window.OnCommand(command, ControlNotify::Clicked);
    return command;
}
