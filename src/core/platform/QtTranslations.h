#pragma once

class QCoreApplication;

namespace platform {

/// Makes Qt's standard dialogs and buttons (file, colour and date choosers)
/// speak Japanese like the rest of the program, whatever the system's
/// language: Qt's own Japanese translations, and Japanese month and day names.
/// The translations belong to app; false when they could not be found.
bool installQtTranslations(QCoreApplication& app);

} // namespace platform
