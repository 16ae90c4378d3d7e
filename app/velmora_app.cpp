#include "app/velmora_app.h"

#include "app/ini_file_store.h"
#include "app/main_dialog.h"
#include "devices/hb_device_manager.h"
#include "files/ini_file.h"
#include "settings/trace.h"
#include "ui/framework/single_instance.h"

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
    services.worker().start();

    AppServices appServices;
    appServices.dante = &services;
    appServices.devices = settings_.deviceManager != nullptr ? settings_.deviceManager
                                                             : &HBDeviceManager::getInstance();
    {
        CHarbrookControllerDlg dialog(appServices, ini_);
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
    return 0;
}
