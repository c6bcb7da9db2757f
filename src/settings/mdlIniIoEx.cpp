#include "settings/mdlIniIoEx.h"

namespace mdlIniIoEx {

SettingsBuffer& buffer() {
    static SettingsBuffer instance;
    return instance;
}

} // namespace mdlIniIoEx
