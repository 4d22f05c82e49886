// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"
#include "app/ProductionWindow.h"

#include "support/TestFiles.h"
#include "support/window/WindowTest.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

class TestProductionWindow : public TWindowTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void badJobSaysWhyAndCannotStart();
    void batchShowsLightsSerialsAndTotals();
    void firstStopFinishesSecondStopEnds();
    void mainWindowOpensIt();

private:
    QString writeJob(const QByteArray& extra = QByteArray());
    QStringList labelTexts(QWidget* window) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProductionWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    WriteAll(m_dir->filePath(QStringLiteral("fw.hex")), ":00000001FF\r\n");
}

void TestProductionWindow::cleanup()
{
    qunsetenv("FAKE_AVRDUDE_SCRIPT");
    m_dir.reset();
}

QString TestProductionWindow::writeJob(const QByteArray& extra)
{
    const QString path = m_dir->filePath(QStringLiteral("boards.ini"));
    WriteAll(path,
        "[Job]\nprogrammer=usbasp\nmcu=ATmega88\nflash=fw.hex\navrdude=" QELTA_FAKE_AVRDUDE "\n"
        "[Serial]\nstart=500\n[Lanes]\nlane1=usb:A\nlane2=usb:B\nlane3=usb:C\n"
            + extra);
    return path;
}

QStringList TestProductionWindow::labelTexts(QWidget* window) const
{
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

void TestProductionWindow::badJobSaysWhyAndCannotStart()
{
    TProductionWindow window(m_dir->path() + QLatin1Char('/'), writeJob("verfy=0\n"));
    QVERIFY(window.errorText().contains(QLatin1String("verfy")));
    QVERIFY(!window.btnStart->isEnabled());
    QVERIFY(window.openJob(writeJob()));
    QVERIFY(window.errorText().isEmpty());
    QVERIFY(window.btnStart->isEnabled());
}

void TestProductionWindow::batchShowsLightsSerialsAndTotals()
{
    TProductionWindow window(m_dir->path() + QLatin1Char('/'), writeJob());
    window.spnCount->setValue(6);
    window.btnStart->click();
    QVERIFY(window.production() && window.production()->isRunning());
    QVERIFY(!window.btnStart->isEnabled() && window.btnStop->isEnabled());
    QSignalSpy finished(window.production(), &TProduction::finished);
    QVERIFY(finished.wait(30000));

    const QStringList texts = labelTexts(&window);
    QCOMPARE(texts.count(QStringLiteral("通过")), 3); // a green light per lane
    QVERIFY(texts.contains(QStringLiteral("通道 2 · usb:B")));
    QVERIFY2(texts.filter(QStringLiteral("合计 6 片 · 通过 6 · 失败 0 · 良率 100.0%")).size() == 1,
        qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("505")) || texts.contains(QStringLiteral("504")));
    QVERIFY(window.btnStart->isEnabled() && !window.btnStop->isEnabled());
}

void TestProductionWindow::firstStopFinishesSecondStopEnds()
{
    const QString script = m_dir->filePath(QStringLiteral("script"));
    WriteAll(script, "sleep 10000\nexit 0\n");
    qputenv("FAKE_AVRDUDE_SCRIPT", script.toLocal8Bit());
    TProductionWindow window(m_dir->path() + QLatin1Char('/'), writeJob());
    window.btnStart->click();
    QSignalSpy finished(window.production(), &TProduction::finished);
    window.btnStop->click();
    QCOMPARE(window.btnStop->text(), QStringLiteral("立即停止(&S)"));
    QVERIFY(window.production()->isRunning());
    QVERIFY(labelTexts(&window).contains(QStringLiteral("编程中")));
    window.btnStop->click();
    QVERIFY(finished.wait(10000));
    QCOMPARE(window.production()->failed(), 3);
    QCOMPARE(labelTexts(&window).count(QStringLiteral("失败")), 3);
}

void TestProductionWindow::mainWindowOpensIt()
{
    TAppFolder folder;
    const auto form = makeForm(folder);
    Widget<QAction>(*form, "actProduction")->trigger();
    TProductionWindow* window = form->ProductionWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    Widget<QAction>(*form, "actProduction")->trigger();
    QCOMPARE(form->ProductionWindow(), window);
    // A window of its own: closing the main window leaves a batch running.
    QVERIFY(!window->parent());
    QCOMPARE(Widget<QAction>(*form, "actProduction")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
}

QTEST_MAIN(TestProductionWindow)
#include "tst_productionwindow.moc"
