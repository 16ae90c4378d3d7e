/*
 * Turns a device's model number into the window that shows it. The model number is looked up in
 * the catalogue, and the resulting index selects a row of a constant table holding a class name
 * and a function that constructs the window. The parent widget and response callback are shared by
 * all windows made here and are kept in one context, so setDeviceWindowContext has to run before
 * createDeviceDlg can succeed. A model without a window and a missing parent both end in a null
 * result that the caller must handle.
 */
#include "ui/models/device_window_factory.h"

#include <QPointer>
#include <array>

#include "models/catalog.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"
#include "ui/models/device_dlg_611.h"
#include "ui/models/device_dlg_613.h"
#include "ui/models/device_dlg_614.h"
#include "ui/models/device_dlg_616.h"
#include "ui/models/device_dlg_619.h"
#include "ui/models/device_dlg_63x.h"
#include "ui/models/device_dlg_63xa.h"
#include "ui/models/device_dlg_65x.h"
#include "ui/models/device_dlg_713.h"
#include "ui/models/device_dlg_717.h"
#include "ui/models/device_dlg_738.h"
#include "ui/models/device_dlg_77x.h"
#include "ui/models/device_dlg_812.h"
#include "ui/models/device_dlg_81x.h"
#include "ui/models/device_dlg_832.h"
#include "ui/models/device_dlg_834.h"
#include "ui/models/device_dlg_83x.h"
#include "ui/models/device_dlg_8425.h"
#include "ui/models/device_dlg_8448.h"
#include "ui/models/device_dlg_8488.h"
#include "ui/models/device_dlg_853x.h"
#include "ui/models/device_dlg_8574.h"
#include "ui/models/device_dlg_8577a01.h"
#include "ui/models/device_dlg_8467.h"
#include "ui/models/device_dlg_8577a02.h"
#include "ui/models/device_dlg_85xx.h"
#include "ui/models/device_dlg_863x.h"
#include "ui/models/device_dlg_878d.h"
#include "ui/models/device_dlg_87x.h"
#include "ui/models/device_dlg_917.h"
#include "ui/models/device_dlg_beltpacks.h"
#include "ui/models/device_dlg_chan_strip.h"
#include "ui/models/device_dlg_qrt.h"
#include "ui/models/device_dlg_tarnvik.h"
#include "ui/models/device_dlg_xbeam.h"

namespace {

// Each instantiation has the same signature, so its address fits the table's function column
// whatever the window class. The return statement compiles only if Window converts to HBBaseDlg,
// which catches a wrong class in a table row at build time.
template <typename Window>
HBBaseDlg* make(QWidget* parent) {
    return new Window(parent);
}

// One row per catalogue index, in catalogue order; rows of one family share the class.
// clang-format off
constexpr std::array<DeviceWindowClass, kDeviceCatalogSize> kWindowClasses = {{
    {L"DeviceDlg614", make<DeviceDlg614>},    // 0 614 (sheet)
    {L"DeviceDlg611", make<DeviceDlg611>},  // 1 611
    {L"DeviceDlg613", make<DeviceDlg613>},  // 2 618
    {L"DeviceDlg613", make<DeviceDlg613>},  // 3 612
    {L"DeviceDlg613", make<DeviceDlg613>},  // 4 615
    {L"DeviceDlg619", make<DeviceDlg619>},  // 5 619
    {L"DeviceDlg619A", make<DeviceDlg619A>},  // 6 619A
    {L"DeviceDlg613", make<DeviceDlg613>},  // 7 613
    {L"DeviceDlg616", make<DeviceDlg616>},    // 8 616 (sheet)
    {L"DeviceDlg63x", make<DeviceDlg63x>},  // 9 638
    {L"DeviceDlg63x", make<DeviceDlg63x>},  // 10 632
    {L"DeviceDlg63x", make<DeviceDlg63x>},  // 11 635
    {L"DeviceDlg63xA", make<DeviceDlg63xA>},  // 12 638A
    {L"DeviceDlg63xA", make<DeviceDlg63xA>},  // 13 632A
    {L"DeviceDlg63xA", make<DeviceDlg63xA>},  // 14 635A
    {L"DeviceDlg65x", make<DeviceDlg65x>},    // 15 657 (sheet)
    {L"DeviceDlg65x", make<DeviceDlg65x>},    // 16 658 (sheet)
    {L"DeviceDlg65x", make<DeviceDlg65x>},    // 17 655 (sheet)
    {L"DeviceDlg717", make<DeviceDlg717>},  // 18 717
    {L"DeviceDlg71x", make<DeviceDlg71x>},    // 19 713 (sheet)
    {L"DeviceDlg738A", make<DeviceDlg738A>},  // 20 737A (sheet)
    {L"DeviceDlg738", make<DeviceDlg738>},    // 21 738 (sheet)
    {L"DeviceDlg738A", make<DeviceDlg738A>},  // 22 738A (sheet)
    {L"DeviceDlg757A", make<DeviceDlg757A>},  // 23 757A
    {L"DeviceDlg75XA", make<DeviceDlg75XA>},  // 24 753A
    {L"DeviceDlg77x", make<DeviceDlg77x>},  // 25 770A
    {L"DeviceDlg774A", make<DeviceDlg774A>},  // 26 774A
    {L"DeviceDlg77XA", make<DeviceDlg77XA>},  // 27 777A
    {L"DeviceDlg77XA", make<DeviceDlg77XA>},  // 28 771A
    {L"DeviceDlg77x", make<DeviceDlg77x>},  // 29 778A
    {L"DeviceDlg81x", make<DeviceDlg81x>},  // 30 814
    {L"DeviceDlg812", make<DeviceDlg812>},  // 31 812
    {L"DeviceDlg834", make<DeviceDlg834>},  // 32 834
    {L"DeviceDlg837", make<DeviceDlg837>},  // 33 837
    {L"DeviceDlg838", make<DeviceDlg838>},  // 34 838
    {L"DeviceDlg832", make<DeviceDlg832>},    // 35 832 (sheet)
    {L"DeviceDlgChanStrip", make<DeviceDlgChanStrip>},  // 36 8422
    {L"DeviceDlg8425", make<DeviceDlg8425>},  // 37 8425 (sheet)
    {L"DeviceDlg8448", make<DeviceDlg8448>},  // 38 8448 (sheet)
    {L"DeviceDlg8467", make<DeviceDlg8467>},  // 39 8467 (sheet)
    {L"DeviceDlg8488", make<DeviceDlg8488>},  // 40 8488
    {L"DeviceDlg8482", make<DeviceDlg8482>},  // 41 8482
    {L"DeviceDlg8515", make<DeviceDlg8515>},  // 42 8515
    {L"DeviceDlg8519", make<DeviceDlg8519>},  // 43 8519
    {L"DeviceDlg853x", make<DeviceDlg853x>},  // 44 8534A
    {L"DeviceDlg853x", make<DeviceDlg853x>},  // 45 8537
    {L"DeviceDlgChanStrip", make<DeviceDlgChanStrip>},  // 46 8558
    {L"DeviceDlgChanStrip", make<DeviceDlgChanStrip>},  // 47 KX-9
    {L"DeviceDlg85xx", make<DeviceDlg85xx>},  // 48 8553
    {L"DeviceDlg8574", make<DeviceDlg8574>},  // 49 8574
    {L"DeviceDlg8574", make<DeviceDlg8574>},  // 50 8574A
    {L"DeviceDlg8577A01", make<DeviceDlg8577A01>},  // 51 8577A-01
    {L"DeviceDlg8577A02", make<DeviceDlg8577A02>},  // 52 8577A-02 (sheet)
    {L"DeviceDlg871D", make<DeviceDlg871D>},  // 53 871D
    {L"DeviceDlg878D", make<DeviceDlg878D>},  // 54 878D (sheet)
    {L"DeviceDlg872DC", make<DeviceDlg872DC>},  // 55 872DC
    {L"DeviceDlg872DR", make<DeviceDlg872DR>},  // 56 872DR
    {L"DeviceDlg85xx", make<DeviceDlg85xx>},  // 57 8613A
    {L"DeviceDlg863x", make<DeviceDlg863x>},  // 58 8637
    {L"DeviceDlg863x", make<DeviceDlg863x>},  // 59 8638
    {L"DeviceDlg863x", make<DeviceDlg863x>},  // 60 8635
    {L"DeviceDlg917", make<DeviceDlg917>},  // 61 917
    {L"DeviceDlgQRT", make<DeviceDlgQRT>},  // 62 QRT-01
    {L"DeviceDlgQRT", make<DeviceDlgQRT>},  // 63 QRT-01
    {L"DeviceDlgTarnvik", make<DeviceDlgTarnvik>},  // 64 Solna
    {L"DeviceDlgXBeam", make<DeviceDlgXBeam>},  // 65 xBeam
}};
// clang-format on

constexpr DeviceWindowClass kNoClass = {L"", nullptr};

// What every new window receives besides its device. setDeviceWindowContext replaces both fields
// together.
struct Context {
    // A QPointer becomes null when its widget is destroyed, so createDeviceDlg can detect a parent
    // that has gone instead of using a dangling pointer.
    QPointer<QWidget> parent;
    HBBaseDlg::ResponseCallback responseCallback;
};

// The static local is built on the first call, which avoids depending on the order in which
// globals of different source files are initialised.
Context& context() {
    static Context made;
    return made;
}

}  // namespace

// The result refers to static constant data and stays valid for the whole run. An index outside
// the table, such as -1, yields kNoClass with its null make function, so callers test that pointer
// rather than the index.
const DeviceWindowClass& deviceWindowClass(int catalogIndex) {
    if (catalogIndex < 0 || catalogIndex >= kDeviceCatalogSize) return kNoClass;
    // The catalogue index is the row number: index 47 selects the row for DeviceDlgChanStrip. A
    // model inserted into the catalogue therefore needs its row at the same position here. The
    // array length rejects surplus rows at compile time, but missing rows at the end would be
    // zero-filled and count as models without a window.
    return kWindowClasses[static_cast<std::size_t>(catalogIndex)];
}

// Answers from the table alone and constructs nothing. The context plays no part, so this can be
// true while createDeviceDlg still returns null for lack of a parent.
bool hasDeviceWindow(const DeviceIdentity& identity) {
    return deviceWindowClass(findCatalogIndex(identity.modelNumber)).make != nullptr;
}

// Affects only windows created afterwards; those already open keep the callback they were given.
void setDeviceWindowContext(QWidget* parent, HBBaseDlg::ResponseCallback responseCallback) {
    context() = {parent, std::move(responseCallback)};
}

// The template id is ignored, since the window class registers its own dialog. The caller gets
// null when no parent is set or the model has no window, and only the second case is traced.
HBBaseDlg* createDeviceDlg(const DeviceIdentity& identity, HarbrookDevice* device,
                           int /*templateId*/) {
    const DeviceWindowClass& windowClass =
        deviceWindowClass(findCatalogIndex(identity.modelNumber));
    if (context().parent.isNull()) return nullptr;
    if (windowClass.make == nullptr) {
        debugPrintf("createDeviceDlg: no window for model %s\n",
                    toAnsi(identity.modelNumber).c_str());
        return nullptr;
    }
    // The constructor runs before the device and callback are assigned below, so a window class
    // must leave work that needs either of them to a later step.
    HBBaseDlg* window = windowClass.make(context().parent);
    if (window == nullptr) return nullptr;
    window->device = device;
    // The callback is copied, not moved, because the context has to serve the next window too.
    window->responseCallback = context().responseCallback;
    return window;
}
