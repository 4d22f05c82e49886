// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTranslator;

/** The languages the program's texts exist in. Chinese is the language they are written in. */
enum class TLanguage { Chinese, English };

/**
 * The language a "language" value in config.ini asks for: "zh" or "en", in
 * any case and with blanks around it; nothing for an empty or unknown value,
 * which leaves the choice to the system.
 */
std::optional<TLanguage> LanguageOfSetting(const QString& value);

/**
 * The language for the system's settings: Chinese when no language is set
 * (the system locale is C or POSIX, as on a bare system or under LANG=C, even
 * with a LANGUAGE list beside it) or when the first of the user-interface
 * languages, most preferred first, is Chinese, so that users of the Chinese
 * program see nothing change; English for every other language.
 */
TLanguage LanguageOfSystem(QLocale::Language systemLanguage, const QStringList& uiLanguages);

/** LanguageOfSystem for this system's locale. */
TLanguage SystemLanguage();

/**
 * The language the window is built in: the "language" key of the [System]
 * section of the settings file when it names one, else the system's. A
 * settings file that cannot be read counts as having no key; the window
 * reports it when it loads the settings.
 */
TLanguage ChooseLanguage(const QString& settingsPath, TLanguage systemLanguage = SystemLanguage());

/**
 * The program's texts in one language while the object lives: for English it
 * installs the translation embedded in the program into the application;
 * Chinese, the language of the texts themselves, needs none, but then Qt's own
 * texts (the Yes and No of a question box, the file dialog) are put into
 * Chinese too when Qt's Chinese translation is installed on the system. Create
 * it before the window is built; a window does not change language later.
 */
class TTranslation {
public:
    explicit TTranslation(TLanguage language);
    ~TTranslation();
    TTranslation(const TTranslation&) = delete;
    TTranslation& operator=(const TTranslation&) = delete;

    TLanguage language() const { return m_language; }

private:
    TLanguage m_language;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

/**
 * Where Qt's own Chinese texts are looked for (Debian: qt6-translations-l10n);
 * the Chinese window does without them when the file is missing.
 */
QString QtChineseTranslationFile();

/** The application's title (task bar, caption of the error box) in the installed language. */
QString ApplicationTitle();
