#pragma once

// PropertySheet: pages on tabs, as a child window of a Dialog (the sheet window). Pages are
// added in order before the sheet is created; create() activates the current (first) page,
// and each later activation (setActivePage or the user picking a tab) activates that page.
// The sheet window's updateData also runs every page's exchange.

#include <QTabWidget>
#include <vector>

class Dialog;
class PropertyPage;

class PropertySheet : public QTabWidget {
public:
    // A sheet of `owner`, as a child of `parent` (the owner's client widget when null).
    explicit PropertySheet(Dialog& owner, QWidget* parent = nullptr);
    ~PropertySheet() override;

    // Adds a page at the end; the sheet takes it as a child.
    void addPage(PropertyPage* page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // The page at a position; null outside the pages.
    PropertyPage* page(int index) const;
    int activeIndex() const { return currentIndex(); }
    PropertyPage* activePage() const { return page(currentIndex()); }

    // Activates the current page; until then activations wait.
    void create();
    bool isCreated() const { return created_; }
    // Makes another page the active one (activating it when the sheet is created); nothing
    // for the active page or a position outside the pages.
    void setActivePage(int index);

    // The owner is going; the sheet no longer reports to it.
    void detachOwner() { owner_ = nullptr; }

private:
    void onCurrentChanged(int index);

    Dialog* owner_;
    std::vector<PropertyPage*> pages_;
    bool created_ = false;
};
