#pragma once

// Dialog: a top-level window built from a template, modal or modeless.
//
// - Modal: doModal() builds the controls, runs OnInitDialog and a nested event loop until
//   endDialog(result), then OnDestroy; it returns the result (IDOK, IDCANCEL or any other
//   code). Timers and posted messages keep running inside the loop, also in nested modal loops
//   started from a timer. A dialog object runs modally once.
// - Modeless: create() builds the controls and runs OnInitDialog; the window shows with show().
//   destroyWindow() ends it: OnDestroy runs, the window takes no more messages or timer
//   calls, and the object deletes itself once control returns to the event loop (after the
//   handler that destroyed it has returned).
//
// Enter clicks the focused push button or else the default one, and without either runs the
// command IDOK; Escape and the close box run OnCancel. The commands IDOK and IDCANCEL (also
// from buttons of those ids) run OnOK and OnCancel unless the window handles them itself. OnOK
// stores the controls (updateData(true)) and ends the dialog with IDOK; OnCancel ends it with
// IDCANCEL (a modeless window is only hidden: modeless windows override OnCancel to destroy
// themselves).
//
// The controls of the template lie in a client widget; the window's frame layout holds it, so
// bars added above or below it later push it down (menu bar, toolbar, status bar). By the one
// convention of the layer, the window's rectangle is the top-level widget including its bars,
// and the window manager's frame counts as 0.

#include <QDialog>
#include <vector>

#include "ui/framework/dialog_core.h"

class QVBoxLayout;
class PropertySheet;

class Dialog : public QDialog, public DialogCore {
public:
    Dialog(int templateId, QWidget* parent = nullptr);
    ~Dialog() override;

    using DialogCore::killTimer;

    // Modal run; -1 when the template is missing.
    int doModal();
    // Modeless creation; false when the template is missing.
    bool create();
    // Ends the window (see above). False when it was not created or is gone already.
    bool destroyWindow();
    // Ends a modal run with the result; hides a modeless window.
    void endDialog(int result);

    bool isModeless() const { return modeless_; }
    bool isDestroyed() const { return destroyed_; }

    // Once, after the controls are built and before the window is first shown. The base loads
    // the controls (updateData(false)) and returns true.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The window is being destroyed.
    virtual void OnDestroy();
    // After the window is destroyed: a modeless window deletes itself (later).
    virtual void postNcDestroy();

    // Also runs the exchanges of the pages of the window's property sheets.
    bool updateData(bool save) override;
    // The exchanges of every page of the window's property sheets, in sheet and page order.
    bool exchangePages(bool save);
    // IDOK and IDCANCEL run OnOK and OnCancel when no handler took them.
    bool OnCommand(int id, ControlNotify code) override;

    QVBoxLayout* frameLayout() const { return frameLayout_; }

    // Called by a property sheet made on this window.
    void addPropertySheet(PropertySheet* sheet);
    void removePropertySheet(PropertySheet* sheet);

protected:
    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool prepare();
    // OnDestroy, then no more messages or timer calls; once.
    void endWindow();

    QVBoxLayout* frameLayout_;
    bool initialized_ = false;
    bool modeless_ = false;
    bool destroyed_ = false;
    std::vector<PropertySheet*> sheets_;
};
