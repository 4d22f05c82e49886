// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Language.h"

#include "base/Error.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

std::optional<TLanguage> LanguageOfSetting(const QString& value)
{
    const QString name = value.trimmed();
    if (name.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0)
        return TLanguage::Chinese;
    if (name.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return TLanguage::English;
    return std::nullopt;
}

TLanguage LanguageOfSystem(QLocale::Language systemLanguage, const QStringList& uiLanguages)
{
    if (systemLanguage == QLocale::C || uiLanguages.isEmpty())
        return TLanguage::Chinese;
    const QLocale::Language first = QLocale(uiLanguages.constFirst()).language();
    return first == QLocale::Chinese || first == QLocale::C ? TLanguage::Chinese : TLanguage::English;
}

TLanguage SystemLanguage()
{
    const QLocale system = QLocale::system();
    return LanguageOfSystem(system.language(), system.uiLanguages());
}

TLanguage ChooseLanguage(const QString& settingsPath, TLanguage systemLanguage)
{
    try {
        if (const auto chosen = LanguageOfSetting(ReadLanguageSetting(TIniFile(settingsPath))))
            return *chosen;
    } catch (const QeltaError&) {
        // Reported by the window when it loads the settings.
    }
    return systemLanguage;
}

QString QtChineseTranslationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
}

TTranslation::TTranslation(TLanguage language)
    : m_language(language)
{
    if (language == TLanguage::Chinese) {
        // Qt's own texts are English; a system without their Chinese keeps them so.
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QtChineseTranslationFile())) {
            QCoreApplication::installTranslator(translator.get());
            m_qtTranslator = std::move(translator);
        }
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // Embedded in the program (translations/qelta_en.ts); not finding it is a build fault.
    if (!translator->load(QStringLiteral(":/i18n/qelta_en.qm"))) {
        qWarning("The English translation is missing from this build; the texts stay Chinese.");
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
}

TTranslation::~TTranslation()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

QString ApplicationTitle() { return QCoreApplication::translate("Application", "AVR烧写软件"); }
