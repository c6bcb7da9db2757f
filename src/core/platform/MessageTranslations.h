#pragma once

class QCoreApplication;
class QLocale;

namespace platform {

/// Lets the messages of the core and of hy3tool speak the language of
/// locale: Japanese for a Japanese locale, English (the words of the
/// sources) otherwise. The catalogue is built into the program; false when
/// the locale is not Japanese or the catalogue could not be loaded.
bool installMessageTranslations(QCoreApplication& app, const QLocale& locale);

} // namespace platform
