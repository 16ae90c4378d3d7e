#pragma once

// NameListBaseDlg (dialog 217): a modal picker of names (the venue views) with the filter bar,
// "Select All" and "Deselect All"; a subclass sets the texts and the offered names and gives OK
// its action. User-interface thread only.

#include <memory>
#include <string>
#include <vector>

#include "ui/framework/dialog.h"
#include "ui/framework/list_view.h"
#include "ui/venue/list_toolbar.h"

class NameListBaseDlg : public Dialog {
public:
    explicit NameListBaseDlg(QWidget* parent);

    bool OnInitDialog() override;
    // Collects the names of the selected rows into chosen; without a selected row shows why
    // ("No names in list." when nothing is offered). Ending the dialog is the subclass's.
    void OnOK() override;
    void OnCancel() override;

    // Refills the rows from the offered names that contain the filter (letter case ignored).
    virtual void fillList();
    void clearRows();

    ListView list() const;
    const std::vector<std::wstring>& shown() const { return shown_; }
    const std::vector<std::wstring>& chosen() const { return chosen_; }
    ListToolbar* toolbar() const { return toolbar_.get(); }

    std::wstring title;
    std::wstring okText;
    std::wstring labelText;

protected:
    // OnOK's collecting; false when nothing was selected (after the message).
    bool collectChosen();

    std::vector<std::wstring> offered_;
    std::vector<std::wstring> shown_;
    std::vector<std::wstring> chosen_;
    std::wstring filter_;

private:
    int minimumWidth_ = 0;
    std::unique_ptr<ListToolbar> toolbar_;
};
