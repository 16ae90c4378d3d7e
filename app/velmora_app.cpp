#include "app/velmora_app.h"

#include "app/browse_access.h"
#include "app/device_info_page.h"
#include "app/ini_file_store.h"
#include "app/main_dialog.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "settings/trace.h"
#include "ui/framework/single_instance.h"
#include "ui/venue/venue_view_editors.h"
#include "worker/dante_browse.h"

CHarbrookControllerApp::CHarbrookControllerApp(Settings settings, IniFile& ini)
    : settings_(std::move(settings)), ini_(ini) {}

CHarbrookControllerApp::~CHarbrookControllerApp() = default;

int CHarbrookControllerApp::run() {
    SingleInstance instance(settings_.instanceName.isEmpty()
                                ? QString::fromLatin1(kSingleInstanceName)
                                : settings_.instanceName);
    if (!instance.claim()) {
        secondInstance_ = true;
        return 0;
    }

    ini_.load();
    IniFileStore iniStore(ini_);
    DanteServices::Settings serviceSettings = settings_.services;
    serviceSettings.worker.ini = &iniStore;
    DanteServices services(std::move(serviceSettings));
    DanteWorker& worker = services.worker();
    DanteBrowse browse(worker);
    worker.setBrowseHooks(browse.hooks());
    BrowseAccess browseAccess(worker, browse);
    HBDeviceManager& manager = settings_.deviceManager != nullptr ? *settings_.deviceManager
                                                                  : HBDeviceManager::getInstance();
    DanteDnssd* discovery = settings_.httpApi ? &DanteDnssd::instance() : nullptr;
    DnssdAPI* httpApi = settings_.httpApi ? &DnssdAPI::getInstance() : nullptr;
    if (settings_.httpApi) {
        worker.setHttpDiscoveryHooks({[discovery](dapi_handle*) { discovery->startBrowse(); },
                                      [discovery] { discovery->step(); },
                                      [discovery] { discovery->exit(); }});
        services.api().setHttpApiQueue(httpApi);
        manager.setHttpApiService(httpApi);
    }
    worker.start();

    AppServices appServices;
    appServices.dante = &services;
    appServices.devices = &manager;
    appServices.browseDevices = [&browseAccess] { return browseAccess.devices(); };
    appServices.reconfirmDevices = [&browseAccess](const std::vector<std::wstring>& names,
                                                   bool query) {
        browseAccess.reconfirm(names, query);
    };
    appServices.managedDomainChosen = [&browseAccess] {
        return browseAccess.managedDomainChosen();
    };
    appServices.httpDiscovery = discovery;
    appServices.httpService = httpApi;
    {
        CHarbrookControllerDlg dialog(appServices, ini_);
        DeviceInfoPage& page = dialog.deviceInfoPage();
        page.setVenueViewEditors(venueViewEditDialogs(page.venueViews(), manager));
        instance.setActivationHandler([&dialog] { activateWindow(&dialog); });
        if (settings_.onMainDialog) {
            QMetaObject::invokeMethod(
                &dialog, [&] { settings_.onMainDialog(dialog); }, Qt::QueuedConnection);
        }
        dialog.doModal();
        instance.setActivationHandler({});
    }
    debugPrintf("Stopping the Dante worker\n");
    services.stop();
    if (settings_.httpApi) {
        manager.setHttpApiService(nullptr);
        services.api().setHttpApiQueue(nullptr);
    }
    return 0;
}
