#pragma once

// PropertyPage: one page of a property sheet, built from its own template (the template's
// caption is the page's tab text). Its controls are reached by id and exchanged like a
// dialog's; a sheet window's updateData runs the pages' exchanges too (Dialog::updateData).
//
// The page's controls are built when the page is constructed; OnInitDialog runs when the page
// is first activated in its created sheet, OnSetActive on every activation.

#include <QWidget>
#include <string>

#include "ui/framework/dialog_core.h"

class PropertyPage : public QWidget, public DialogCore {
public:
    explicit PropertyPage(int templateId, QWidget* parent = nullptr);
    ~PropertyPage() override;

    using DialogCore::killTimer;

    // The tab text: the template's caption.
    std::wstring caption() const;
    bool isInitialized() const { return initialized_; }

    // Once, on the first activation; the base loads the controls (updateData(false)).
    virtual bool OnInitDialog();
    // On every activation; the base returns true.
    virtual bool OnSetActive();

    // The template's size (pages have no layout of their own).
    QSize sizeHint() const override;

    // Called by the sheet when the page becomes the active page.
    void activate();

private:
    QSize templateSize_;
    bool initialized_ = false;
};
