/*
 * Asks for one text: OK copies the edit field into it, Cancel empties it, and the caption and
 * prompt are replaced only when set.
 */
#include "ui/helperdialogs/get_text_base_dlg.h"

#include "res/dialogs/get_text_template.h"
#include "settings/trace.h"
#include "ui/framework/data_exchange.h"

GetTextBaseDlg::GetTextBaseDlg(QWidget* parent) : Dialog(registerGetTextTemplate(), parent) {}

bool GetTextBaseDlg::OnInitDialog() {
    debugPrintf("\nGetTextBaseDlg::OnInitDialog()\n");
    if (!caption.empty()) setWindowTitle(QString::fromStdWString(caption));
    if (!prompt.empty()) setItemText(kGetTextPrompt, prompt);
    return Dialog::OnInitDialog();
}

void GetTextBaseDlg::doDataExchange(DataExchange& exchange) {
    exchange.text(kGetTextEdit, text);
}

void GetTextBaseDlg::OnOK() {
    // Has to come before endDialog(), so that the caller finds the entered text.
    updateData(true);
    endDialog(IDOK);
}

void GetTextBaseDlg::OnCancel() {
    text.clear();
    endDialog(IDCANCEL);
}
