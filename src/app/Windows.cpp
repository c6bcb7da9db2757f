#include "app/Windows.h"

#include "app/DisplayMenu.h"
#include "app/KeyMap.h"
#include "display/mdl417_000.h"
#include "farerun/frmCtl.h"

Windows::Windows()
    : panel(*new frmCtl(display, options, &display)),
      menu(*new DisplayMenu(display, panel, options)), keys(*new KeyMap(display, panel)) {
    options.setDisplay(&display);
    options.setControlPanel(&panel);
    display.setControlPanel(&panel);
    display.loadSteps.modelDefaults = [this] {
        mdl417_000::ResetAllDegits(display);
        // The model's defaults: the options it presets, then its labels and
        // pictures.
        options.presetModelDefaults(mdl417_000::kOptionDefaults);
        mdl417_000::ApplyModelDefaults(display);
    };
    display.loadSteps.loadControlPanel = [this] { panel.Form_Load(); };
    display.loadSteps.loadSettings = [this] { mdlIniIoEx::LoadSettings(settingsWindows()); };
    // The settings file is written last before the program ends.
    panel.saveSettings = [this] { mdlIniIoEx::SaveSettings(settingsWindows()); };
}

Windows::~Windows() {
    // The options dialog outlives the display window and its control panel,
    // which read it until they go.
    options.setDisplay(nullptr);
    options.setControlPanel(nullptr);
}

void Windows::start() {
    display.Form_Load();
}

mdlIniIoEx::SettingsWindows Windows::settingsWindows() {
    return mdlIniIoEx::SettingsWindows{options, &display, &panel};
}
