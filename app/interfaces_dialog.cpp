/*
 * Fills two combo boxes from the worker's adapter table, shows the addresses of the interfaces in
 * effect, and hands each new choice to the worker. Rows are added in table order, so a row number
 * is also an index into the table. The worker's adapterTableChanged flag, polled on a timer,
 * triggers a refill of the lists and the addresses.
 */
#include "app/interfaces_dialog.h"

#include <QComboBox>

#include "res/dialogs/interfaces_template.h"
#include "settings/trace.h"
#include "ui/framework/qt_text.h"
#include "worker/dante_worker.h"

namespace {

constexpr wchar_t kNoAddress[] = L"No Address";
constexpr wchar_t kNoMac[] = L"MAC: 00:00:00:00:00:00";

QComboBox* combo(const Dialog& dialog, int id) {
    return qobject_cast<QComboBox*>(dialog.item(id));
}

}  // namespace

DanteInterfaceDlg::DanteInterfaceDlg(DanteWorker& worker, QWidget* parent)
    : Dialog(registerInterfacesTemplate(), parent), worker_(worker) {}

bool DanteInterfaceDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    debugPrintf("\nDanteInterfaceDlg::OnInitDialog()\n");
    worker_.refreshAdapterInfo();
    // Cleared before the table is read: a rebuild that comes during the fill sets the flag again,
    // and the timer then refills the lists.
    worker_.adapterTableChanged = false;
    fillAdapterLists();
    showAddresses();
    // Set after the first fill, so the selections made there cannot reach setInterfaces.
    setCommandHandler(kPrimaryCombo, ControlNotify::SelectionChanged,
                      [this] { onInterfaceSelChange(); });
    setCommandHandler(kSecondaryCombo, ControlNotify::SelectionChanged,
                      [this] { onInterfaceSelChange(); });
    setTimer(kRefreshTimer, 1000);
    return true;
}

void DanteInterfaceDlg::fillAdapterLists() {
    const AdapterTable table = worker_.adapterTable();
    const std::wstring names[2] = {worker_.primaryInterface(), worker_.secondaryInterface()};
    const int ids[2] = {kPrimaryCombo, kSecondaryCombo};
    for (int i = 0; i < 2; ++i) {
        QComboBox* list = combo(*this, ids[i]);
        if (list == nullptr) continue;
        list->clear();
        for (const AdapterInfo& entry : table.entries())
            list->addItem(toQString(entry.friendlyName));
        list->setCurrentIndex(static_cast<int>(table.findAdapter(names[i])));
    }
}

// The addresses of the interfaces in effect (not of the selection, until the worker switched).
void DanteInterfaceDlg::showAddresses() {
    const AdapterTable table = worker_.adapterTable();
    const std::wstring names[2] = {worker_.primaryInterface(), worker_.secondaryInterface()};
    const int addressIds[2] = {kPrimaryAddress, kSecondaryAddress};
    const int macIds[2] = {kPrimaryMac, kSecondaryMac};
    const int comboIds[2] = {kPrimaryCombo, kSecondaryCombo};
    for (int i = 0; i < 2; ++i) {
        const QComboBox* list = combo(*this, comboIds[i]);
        const int selected = list != nullptr ? list->currentIndex() : -1;
        // The selection only decides whether there is anything to show. No selection (-1), or a
        // row past the end of a table that has since shrunk, shows the placeholders.
        if (selected < 0 || selected >= static_cast<int>(table.size())) {
            setItemText(addressIds[i], kNoAddress);
            setItemText(macIds[i], kNoMac);
            continue;
        }
        const AdapterInfo& entry = table.entries()[table.findAdapter(names[i])];
        const std::wstring mac = entry.macAddress.empty() ? L"00:00:00:00:00:00" : entry.macAddress;
        setItemText(addressIds[i], L"IP: " + entry.ipAddress);
        setItemText(macIds[i], L"MAC: " + mac);
    }
}

void DanteInterfaceDlg::onInterfaceSelChange() {
    showAddresses();
    const AdapterTable table = worker_.adapterTable();
    auto chosen = [&](int id) -> std::wstring {
        const QComboBox* list = combo(*this, id);
        const int selected = list != nullptr ? list->currentIndex() : -1;
        // The last row stands for no interface. With three entries, rows 0 and 1 return their
        // names, while row 2 (2 + 1 >= 3) returns an empty name, as does no selection.
        if (selected < 0 || selected + 1 >= static_cast<int>(table.size())) return {};  // "None"
        return table.entries()[static_cast<std::size_t>(selected)].friendlyName;
    };
    const std::wstring primary = chosen(kPrimaryCombo);
    std::wstring secondary = chosen(kSecondaryCombo);
    // One adapter cannot serve as both: the primary keeps it and the secondary is passed on empty.
    if (secondary == primary) secondary.clear();
    worker_.setInterfaces(primary, secondary, true);
}

void DanteInterfaceDlg::OnTimer(TimerId id) {
    if (id != kRefreshTimer) return;
    // Reads and clears the flag in one step, so a change reported during the refill is kept for
    // the next tick.
    if (!worker_.adapterTableChanged.exchange(false)) return;
    fillAdapterLists();
    showAddresses();
}
