// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Language.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TLanguage)

// Which language the program speaks: the "language" key of config.ini, else
// the system's; and the embedded English translation.
class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void setting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected"); // -1: no choice, the system decides

        QTest::newRow("zh") << "zh" << int(TLanguage::Chinese);
        QTest::newRow("en") << "en" << int(TLanguage::English);
        QTest::newRow("any case, blanks around") << "  EN\t" << int(TLanguage::English);
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("a language without texts") << "de" << -1;
        QTest::newRow("a locale name is not a language key") << "en_US" << -1;
    }

    void setting()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        const std::optional<TLanguage> language = LanguageOfSetting(value);
        QCOMPARE(language ? int(*language) : -1, expected);
    }

    void system_data()
    {
        QTest::addColumn<QLocale::Language>("systemLanguage");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<TLanguage>("expected");

        QTest::newRow("C locale") << QLocale::C << QStringList { "C" } << TLanguage::Chinese;
        QTest::newRow("C locale with a LANGUAGE list")
            << QLocale::C << QStringList { "en-US", "en" } << TLanguage::Chinese;
        QTest::newRow("no UI language") << QLocale::English << QStringList {} << TLanguage::Chinese;
        QTest::newRow("simplified Chinese")
            << QLocale::Chinese << QStringList { "zh-CN", "zh-Hans-CN", "zh" } << TLanguage::Chinese;
        QTest::newRow("traditional Chinese first")
            << QLocale::German << QStringList { "zh-TW", "de" } << TLanguage::Chinese;
        QTest::newRow("English") << QLocale::English << QStringList { "en-US", "en" } << TLanguage::English;
        QTest::newRow("German, Chinese second")
            << QLocale::German << QStringList { "de-DE", "zh-CN" } << TLanguage::English;
        QTest::newRow("Japanese") << QLocale::Japanese << QStringList { "ja-JP" } << TLanguage::English;
    }

    void system()
    {
        QFETCH(QLocale::Language, systemLanguage);
        QFETCH(QStringList, uiLanguages);
        QFETCH(TLanguage, expected);
        QCOMPARE(LanguageOfSystem(systemLanguage, uiLanguages), expected);
    }

    // The test runs under LANG=C, as a bare system does: Chinese, as before.
    void cLocaleMeansChinese()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no C locale: its user interface language decides");
#endif
        QCOMPARE(SystemLanguage(), TLanguage::Chinese);
    }

    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("ini"); // empty: no file
        QTest::addColumn<TLanguage>("system");
        QTest::addColumn<TLanguage>("expected");

        QTest::newRow("no file") << QByteArray() << TLanguage::English << TLanguage::English;
        QTest::newRow("no key") << QByteArray("[System]\nmcu=3\n") << TLanguage::Chinese << TLanguage::Chinese;
        QTest::newRow("key beats the system, en")
            << QByteArray("[System]\r\nlanguage=en\r\n") << TLanguage::Chinese << TLanguage::English;
        QTest::newRow("key beats the system, zh")
            << QByteArray("[system]\nLanguage = zh\n") << TLanguage::English << TLanguage::Chinese;
        QTest::newRow("unknown value") << QByteArray("[System]\nlanguage=klingon\n") << TLanguage::English
                                       << TLanguage::English;
        QTest::newRow("key in another section")
            << QByteArray("[Other]\nlanguage=en\n[System]\n") << TLanguage::Chinese << TLanguage::Chinese;
    }

    void settingsFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(TLanguage, system);
        QFETCH(TLanguage, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        if (!ini.isEmpty())
            WriteAll(path, ini);
        QCOMPARE(ChooseLanguage(path, system), expected);
    }

    void unreadableFileLeavesItToTheSystem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(QDir().mkpath(path)); // a folder in the file's place
        QCOMPARE(ChooseLanguage(path, TLanguage::English), TLanguage::English);
    }

    void translationLivesWithItsObject()
    {
        const QString source = QStringLiteral("提示");
        QCOMPARE(QCoreApplication::translate("TMainForm", "提示"), source);
        {
            const TTranslation english(TLanguage::English);
            QCOMPARE(QCoreApplication::translate("TMainForm", "提示"), QStringLiteral("Notice"));
            QCOMPARE(ApplicationTitle(), QStringLiteral("AVR Programmer"));
        }
        QCOMPARE(QCoreApplication::translate("TMainForm", "提示"), source);
        const TTranslation chinese(TLanguage::Chinese);
        QCOMPARE(ApplicationTitle(), QStringLiteral("AVR烧写软件"));
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
