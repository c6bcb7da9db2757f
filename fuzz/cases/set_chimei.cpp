// showName with any name and any face and prefix modes, and the scroll
// that follows it.
#include "FuzzCase.h"
#include "core/platform/Clock.h"
#include "core/strip/StripLayout.h"
#include "core/text/Cp932.h"
#include "ui/display/StopNameStrip.h"

FUZZ_CASE(set_chimei) {
    if (size < 4) {
        return;
    }
    const fuzz::WindowSeams seams;
    // Kept to the end of the process, past the application object.
    static StopNameStrip* strip = new StopNameStrip;
    strip->setFontMode(static_cast<int8_t>(data[0]));
    strip->setTsugiwaMode(static_cast<int8_t>(data[1]));
    strip->setTsugiwaFontMode(static_cast<int8_t>(data[2]));
    strip->setSpeed(data[3] * 8);
    strip->setFontBold((data[0] & 0x80) != 0);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 4),
                           static_cast<qsizetype>(size - 4));
    const QString name = (data[3] & 1) != 0 ? QString::fromUtf8(bytes) : cp932::decode(bytes);
    strip->showName(name);
    FUZZ_CHECK(strip->picture().height() == strip::kStripHeightPx);
    FUZZ_CHECK(strip->picture().width() >= strip::kStripWindowPx);
    for (int i = 0; i < 4; ++i) {
        platform::clock().sleepMs(500);
        strip->advanceScroll();
    }
}
