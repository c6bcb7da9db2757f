// The panel-picture loader on any file, and the picture put on the panel.
#include "FuzzCase.h"
#include "core/platform/RunError.h"
#include "ui/backlight/Backlight.h"

// Writes the input to a scratch file, loads it as the panel picture and lays the result out in a
// window of fixed size. A failed load takes the same path with a null image, which must still give
// a picture of the full size.
FUZZ_CASE(panel_picture) {
    const QString path = fuzz::writeScratch(QStringLiteral("panel.bmp"),
                                            QByteArrayView(data, static_cast<qsizetype>(size)));
    if (path.isEmpty()) {
        return;
    }
    const Backlight::PictureLoad load = Backlight::loadPanelPicture(path);
    // Error number 0 and a non-null image must come together.
    FUZZ_CHECK((load.errorNumber == 0) == !load.image.isNull());
    FUZZ_CHECK(load.errorNumber == 0 || load.errorNumber == platform::err::kInvalidPicture);
    const QSize window(652, 302);
    const QImage shown = Backlight::onPanel(load.image, window);
    FUZZ_CHECK(shown.size() == window);
    FUZZ_CHECK(!Backlight::errorText(load.errorNumber == 0 ? platform::err::kInvalidPicture
                                                           : load.errorNumber)
                    .isEmpty());
}
