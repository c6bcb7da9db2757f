/*
 * Flattens the options' cell and strip records into one DisplayStyle by plain field copies; only
 * the bold switches are converted.
 */
#include "core/unit/DisplaySurface.h"

DisplayStyle displayStyle(const Settings::DegitInfo& degits, const Settings::ChimeiInfo& chimei) {
    using Settings::isChecked;
    // A field not assigned below would silently keep its default from the struct.
    DisplayStyle style;
    style.cellBack = degits.backColour;
    style.cellUnlit = degits.unlitColour;
    style.cellLit = degits.litColour;
    style.stripBack = chimei.backColour;
    style.stripText = chimei.textColour;
    style.fontMode = chimei.fontMode;
    style.fontBold = isChecked(chimei.bold);
    style.tsugiwaMode = chimei.tsugiwaMode;
    style.tsugiwaColour = chimei.tsugiwaColour;
    style.tsugiwaFontMode = chimei.tsugiwaFontMode;
    style.tsugiwaBold = isChecked(chimei.tsugiwaBold);
    return style;
}
