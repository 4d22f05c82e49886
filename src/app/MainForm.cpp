// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its controls bound to the session (operations/Session.h) and its setup model.
#include "app/MainForm.h"

#include "app/AdapterBox.h"
#include "app/FilenameEdit.h"
#include "app/OutputConsole.h"
#include "app/PortBox.h"
#include "app/ProductionWindow.h"
#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/Error.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseModel.h"
#include "operations/AvrdudeRun.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChildProcess.h"
#include "operations/ChipOperation.h"
#include "operations/PortDriverCheck.h"
#include "operations/RunCheck.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// The child processes that start-up runs in the background (avrdude's version, the driver
// check) start once the window has drawn itself, so that they do not compete with its first
// frame for the processor; a window that has not drawn itself by then (hidden, or built under
// test) starts them all the same.
constexpr int kBackgroundStartLatestMs = 1000;

QString AppDirOfExecutable()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

int GroupOfPrefix(const QString& prefix)
{
    const int group = FuseGroupOfPrefix(prefix);
    if (group < 0)
        throw QeltaError(TMainForm::tr("没有名为 %1%2 的位复选框").arg(prefix).arg(0));
    return group;
}

} // namespace

TMainForm::TMainForm(const QString& appDir, std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : TMainForm(
        TAppPaths::ForProgramFolder(appDir.isEmpty() ? AppDirOfExecutable() : appDir), std::move(dialogs), parent)
{
}

TMainForm::TMainForm(const TAppPaths& paths, std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent)
    , FDialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>())
    , FSession(new TSession(paths, this, this))
{
    CreateControls();
    ConnectHandlers();
    ConnectModel();
    ConnectSession();
    FormCreate();
}

TMainForm::~TMainForm() { delete FProductionWindow; }

void TMainForm::CreateControls()
{
    ui.setupUi(this, FDialogs.get());

    JvCreateProcess1 = FSession->operation().run()->process();
    JvCreateProcess1->setObjectName(QStringLiteral("JvCreateProcess1"));
    PortDriverCheck = new TPortDriverCheck(FSession->paths().appDir(), this);
    JvCreateProcess2 = PortDriverCheck->process();
    JvCreateProcess2->setObjectName(QStringLiteral("JvCreateProcess2"));
    DriverCheckLater = new QTimer(this);
    DriverCheckLater->setSingleShot(true);
    connect(DriverCheckLater, &QTimer::timeout, this, &TMainForm::StartPendingDriverCheck);

    FNamedFuses = ui.addNamedFusePanel(&Model());
    ShowFuseLayout();
}

void TMainForm::ConnectHandlers()
{
    auto on = [this](auto* sender, auto signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    on(ui.btnExit, &QPushButton::clicked, &TMainForm::btnExitClick);
    on(ui.CheckBox1, &QCheckBox::toggled, &TMainForm::CheckBox1Click);
    on(ui.cbMCU, &QComboBox::activated, &TMainForm::cbMCUChange);
    on(ui.cbProgrammer, &QComboBox::activated, &TMainForm::cbProgrammerChange);
    on(ui.btnProgram, &QPushButton::clicked, &TMainForm::btnProgramClick);
    on(ui.btnRead, &QPushButton::clicked, &TMainForm::btnReadClick);
    on(ui.btnVerify, &QPushButton::clicked, &TMainForm::btnVerifyClick);
    on(ui.btnErase, &QPushButton::clicked, &TMainForm::btnEraseClick);
    on(ui.btnStop, &QPushButton::clicked, &TMainForm::btnStopClick);
    on(ui.sbnRead, &QToolButton::clicked, &TMainForm::sbnReadClick);
    on(ui.sbnWrite, &QToolButton::clicked, &TMainForm::sbnWriteClick);
    on(ui.sbnDefault, &QToolButton::clicked, &TMainForm::sbnDefaultClick);
    on(ui.sbnSave, &QToolButton::clicked, &TMainForm::sbnSaveClick);
    on(ui.sbnLoad, &QToolButton::clicked, &TMainForm::sbnLoadClick);
    on(ui.sbnDetect, &QToolButton::clicked, &TMainForm::sbnDetectClick);
    on(ui.actProduction, &QAction::triggered, &TMainForm::actProductionClick);
    on(ui.actSaveChip, &QAction::triggered, &TMainForm::actSaveChipClick);
    on(ui.actProgramImage, &QAction::triggered, &TMainForm::actProgramImageClick);
    connect(ui.cbProgrammer, &TAdapterBox::aboutToShowPopup, this, [this] { Guard([this] { ShowPlugged(); }); });
    on(ui.cbPort, &TPortBox::aboutToShowPopup, &TMainForm::cbPortDropDown);
    on(ui.cbPort, &QComboBox::activated, &TMainForm::cbPortChange);
    on(ui.cbBaud, &QComboBox::activated, &TMainForm::cbBaudChange);
    connect(PortDriverCheck, &TPortDriverCheck::failed, this, [this](const QString& message) { ShowErrorBox(message); });
    // Some hints (USB, Linux parallel ports) read what the port driver check found.
    connect(PortDriverCheck, &TPortDriverCheck::statusEnded, &FSession->operation(), &TChipOperation::setDriverStatus);
}

void TMainForm::ConnectModel()
{
    // The controls the model follows as they change.
    TSetupModel* model = &Model();
    for (const auto& [box, option] : ui.optionBoxes())
        connect(box, &QCheckBox::toggled, model, [model, option = option](bool checked) { model->setOption(option, checked); });
    connect(ui.edFlash, &QLineEdit::textChanged, model, &TSetupModel::setFlashFile);
    // An ELF named as the FLASH file brings its fuse and lock bytes; the one config.ini names
    // is taken once the chip is chosen and its bytes loaded (FormCreate).
    connect(ui.edFlash, &QLineEdit::textChanged, this, [this] {
        if (!FLoadingSettings)
            Guard([this] { FSession->takeFlashFile(); });
    });
    connect(ui.edEeprom, &QLineEdit::textChanged, model, &TSetupModel::setEepromFile);
    connect(ui.cbPort, &QComboBox::currentTextChanged, model, &TSetupModel::setPortText);
    connect(ui.cbClock, &QComboBox::currentIndexChanged, model,
        [this, model] { model->setBitClockUs(ui.cbClock->currentData().toInt()); });
}

void TMainForm::ConnectSession()
{
    TChipOperation* operation = &FSession->operation();
    connect(operation, &TChipOperation::read, this,
        [this](const QString& s, bool startsOnNewLine) { Guard([&] { JvCreateProcess1Read(s, startsOnNewLine); }); });
    connect(operation, &TChipOperation::finished, this,
        [this](const TChipVerdict& verdict) { Guard([&] { JvCreateProcess1Terminate(verdict.exitCode); }); });
    connect(FSession, &TSession::output, this, [this](const QString& line) { AddOutputLine(line); });
    connect(FSession, &TSession::flashElfTaken, this, [this](const QString& path, bool fuseBytes) {
        if (fuseBytes)
            SetFuseCaption(path); // the editor holds the ELF's bytes as a loaded fuse settings file's
    });
    connect(FSession, &TSession::partChosen, this, [this] {
        ShowDevice();
        SetFuseCaption(QString()); // the session loaded the chip's bits
    });
    connect(FSession, &TSession::adapterChosen, this, [this] { Guard([this] { ShowAdapter(); }); });
    connect(FSession, &TSession::otherProgrammersKnown, this, [this] { Guard([this] { ChooseOtherProgrammer(); }); });
    connect(FSession, &TSession::avrdudePartsKnown, this, [this] { Guard([this] { ShowAvrdudeParts(); }); });
    // The chip list follows the adapter (chips it cannot reach are left out), the clock the model.
    connect(&Model(), &TSetupModel::changed, this, [this] { ShowSetup(); });
    ShowSetup();
}

void TMainForm::ShowSetup()
{
    ui.showReachableChips(Model().adapter());
    ui.showClock(Model().bitClockUs());
    ui.showEeprom(Model().chipHasEeprom());
    ui.showFuseAccess(TRunCheck::FusesUnreachable(Model().adapter()));
}

bool TMainForm::ask(TQuestion question, const QString& text)
{
    if (question == sqFuseWrite)
        return ShowMessageBox(text, TFuseWriteGuard::QuestionCaption(), QMessageBox::Warning,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    // Before an erase the safe answer is no; an offer after a run is made to be taken.
    const QMessageBox::StandardButton safe = question == sqEraseLocked ? QMessageBox::No : QMessageBox::Yes;
    return ShowMessageBox(text, tr("提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, safe)
        == QMessageBox::Yes;
}

// ---------------------------------------------------------------------------
// Window-level routines

void TMainForm::FormCreate()
{
    // Each step is guarded on its own: one that fails is reported and the
    // later ones still run, so the settings are loaded (and not overwritten
    // with the design defaults at close) even when the driver check fails.
    Guard([this] { HookFuseBoxes(); });
    Guard([this] {
        FDriverCheckPending = true;
        DriverCheckLater->start(kBackgroundStartLatestMs);
    });
    Guard([this] { LoadSettings(); });
    Guard([this] { cbMCUChange(); });
    Guard([this] { FSession->takeFlashFile(); });
    Guard([this] { LoadRememberedFuseFile(); });
    // A fuse write needs avrdude's version; asking for it in the background
    // once the window has drawn itself (paintEvent), or after a while for a
    // window that is not drawn, means the answer is there long before the
    // first write.
    Guard([this] { FSession->versionProbe().startLater(kBackgroundStartLatestMs); });
    Guard([this] { ShowPlugged(); });
    Guard([this] { FSession->chooseStartingProgrammer(); });
}

void TMainForm::ShowPlugged()
{
    FSession->refreshPlugged();
    ui.showPlugged(*FSession);
}

void TMainForm::FormClose()
{
    FSession->close();
    PortDriverCheck->close();
    Guard([this] { SaveSettings(); });
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Right after the first frame is on the screen.
    TAvrdudeVersionProbe* probe = &FSession->versionProbe();
    if (probe->isStartPending())
        QTimer::singleShot(0, probe, [probe] {
            if (probe->isStartPending())
                probe->start();
        });
    if (IsDriverCheckPending())
        QTimer::singleShot(0, this, [this] { StartPendingDriverCheck(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Closing is never refused, and a running avrdude is left to finish.
    FormClose();
    event->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, or else the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused ? focused : ui.btnProgram;
        if (target->isVisible() && target->isEnabled())
            target->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::btnExitClick() { close(); }

void TMainForm::CheckBox1Click()
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, ui.CheckBox1->isChecked());
    if (wasVisible)
        show();
}

QMessageBox::StandardButton TMainForm::ShowMessageBox(const QString& text, const QString& caption,
    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return FDialogs->messageBox(this, text, caption, icon, buttons, defaultButton);
}

void TMainForm::ShowErrorBox(const QString& message, const QStringList& hints)
{
    QString text = ErrorBoxText(message);
    if (!hints.isEmpty())
        text += QStringLiteral("\n\n") + hints.join(QLatin1Char('\n'));
    FDialogs->messageBox(this, text, ApplicationTitle(), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton);
}

void TMainForm::ReportError(const std::exception& error)
{
    if (auto* own = dynamic_cast<const QeltaError*>(&error))
        ShowErrorBox(own->message());
    else
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
}

// ---------------------------------------------------------------------------
// The fuse bit boxes

QCheckBox* TMainForm::FuseBox(const QString& prefix, int bit) const { return ui.fuseBox(prefix, bit); }

int TMainForm::GetFuseByte(const QString& prefix) const { return Model().fuseByte(GroupOfPrefix(prefix)); }

void TMainForm::SetFuseByte(const QString& prefix, int value) { Model().setFuseByte(GroupOfPrefix(prefix), value); }

void TMainForm::HookFuseBoxes()
{
    // A click tells the model; the model's change sets the boxes and the label.
    for (int group = 0; group < FuseGroupCount; ++group) {
        for (int bit = 0; bit < FuseBitCount; ++bit) {
            connect(ui.fuseBoxes[group][bit], &QCheckBox::toggled, this,
                [this, group, bit](bool checked) { Guard([&] { Model().setBitProgrammed(group, bit, checked); }); });
        }
    }
    connect(&Model(), &TSetupModel::fuseChanged, this, [this](int group) { Guard([&] { ui.showFuseByte(Model(), group); }); });
    connect(&Model(), &TSetupModel::fuseLayoutChanged, this, [this] { Guard([&] { ShowFuseLayout(); }); });
}

void TMainForm::ShowFuseLayout()
{
    FNamedFuses->setVisible(Model().hasNamedFuses());
    ui.showFuseLayout(Model());
}

// ---------------------------------------------------------------------------
// The chip and its fuse settings files

void TMainForm::cbMCUChange()
{
    Model().setPart(ui.cbMCU->currentData().toString());
    LoadPartDescription();
}

void TMainForm::ShowDevice() { ui.showPart(Model().part()); }

void TMainForm::ShowAvrdudeParts()
{
    ui.refillChips(Model().part(), Model().adapter());
    const QString remembered = FUnknownSettings.part;
    if (remembered.isEmpty() || !FindDevice(remembered) || Model().part() != FUnknownSettings.partUsed)
        return;
    FUnknownSettings.part.clear();
    ui.showPart(remembered);
    cbMCUChange();
    AddOutputLine(tr("config.ini 里的芯片 %1 是 avrdude 芯片表里的，已选上（熔丝只有原始字节）。")
            .arg(QString::fromUtf8(FindDevice(remembered)->name)));
}

void TMainForm::LoadPartDescription()
{
    // The chip's bits from its facts (the model's layout change shows them all). With no chip
    // chosen the boxes stay as they are, but the extended byte's absent bits count differently.
    const bool loaded = Model().loadFuseDefaults();
    if (loaded)
        SetFuseCaption(QString()); // the boxes no longer show a loaded fuse settings file
    for (int group = 0; group < FuseGroupCount && !loaded; ++group)
        ui.showFuseByte(Model(), group);
}

void TMainForm::sbnDefaultClick()
{
    SetFuseCaption(QString());
    LoadPartDescription();
}

void TMainForm::SetFuseCaption(const QString& fileName)
{
    FFuseFile = fileName;
    ui.showFuseCaption(fileName);
}

void TMainForm::sbnSaveClick()
{
    const QString fileName = FDialogs->saveFileName(this, TMainFormUi::FuseFileDialogOptions());
    if (fileName.isEmpty())
        return;
    WriteFuseFile(fileName, Model().fuseFileText());
    SetFuseCaption(fileName);
}

void TMainForm::sbnLoadClick()
{
    const QString fileName = FDialogs->openFileName(this, TMainFormUi::FuseFileDialogOptions());
    if (!fileName.isEmpty())
        LoadFuseFile(fileName);
}

void TMainForm::LoadFuseFile(const QString& fileName)
{
    // A file the session refuses raises its error before the caption changes.
    FSession->loadFuseFile(fileName);
    SetFuseCaption(fileName);
}

void TMainForm::LoadRememberedFuseFile()
{
    // One that is there but no longer a good fuse settings file says so, as a load does.
    const QString fileName = std::exchange(FRememberedFuseFile, QString());
    if (TSession::LoadsRememberedFuseFile(fileName))
        LoadFuseFile(fileName);
}

// ---------------------------------------------------------------------------
// Operations

void TMainForm::BuildCommandLine(TOperationKind kind)
{
    FCmdLine = ::BuildCommandLine(FSession->runOptions(kind), kind).display;
}

void TMainForm::StartOperation(TOperationKind kind)
{
    StartRun([this, kind] { return FSession->start(kind); }, kind);
}

void TMainForm::StartRun(const std::function<bool()>& start, std::optional<TOperationKind> kind)
{
    // No starts nothing: the command line, the console and every control stay as they were.
    try {
        if (!start())
            return;
    } catch (const TRunRefused& refusal) {
        ShowMessageBox(refusal.message(), tr("提示"), QMessageBox::Information);
        return;
    } catch (const TAvrdudeStartError& error) {
        // avrdude could not be started at all: the box also says where it was looked for.
        if (kind)
            BuildCommandLine(*kind);
        ShowErrorBox(error.message(), FSession->startFailureHints());
        return;
    }
    FCmdLine = FSession->operation().commandLine().display;
    UpdateButtons();
    AddOutputLine(FCmdLine, true);
}

void TMainForm::btnProgramClick()
{
    const QString caption = tr("提示");
    if (!QFileInfo(ui.edFlash->text()).isFile()) {
        ShowMessageBox(tr("Flash文件不存在,请重新输入正确的文件路径!"), caption, QMessageBox::Information);
        return;
    }
    if (!ui.edEeprom->text().trimmed().isEmpty() && !QFileInfo(ui.edEeprom->text()).isFile()) {
        ShowMessageBox(tr("EEPROM文件不存在,请重新输入正确的文件路径!"), caption, QMessageBox::Information);
        return;
    }
    StartOperation(TOperationKind::opProgram);
}

void TMainForm::btnReadClick()
{
    Paths().createDataFolder();
    StartOperation(TOperationKind::opRead);
}

void TMainForm::btnVerifyClick() { StartOperation(TOperationKind::opVerify); }

void TMainForm::btnEraseClick()
{
    if (FSession->confirmErase())
        StartOperation(TOperationKind::opErase);
}

void TMainForm::sbnReadClick()
{
    Paths().createDataFolder();
    SetFuseCaption(QString());
    StartOperation(TOperationKind::opFuseRead);
}

void TMainForm::sbnWriteClick() { StartOperation(TOperationKind::opFuseWrite); }

void TMainForm::sbnDetectClick()
{
    Paths().createDataFolder();
    StartOperation(TOperationKind::opDetect);
}

void TMainForm::actProductionClick()
{
    if (!FProductionWindow)
        // A window of its own, not a child: a batch goes on when the main window is closed, and
        // the program ends only once the production window is closed too (which stops the batch
        // cleanly first).
        FProductionWindow = new TProductionWindow(Paths().appDir(), QString(), FSession->avrdude());
    FProductionWindow->show();
    FProductionWindow->raise();
    FProductionWindow->activateWindow();
}

// ---------------------------------------------------------------------------
// Chip images

void TMainForm::actSaveChipClick()
{
    FSession->chipImageFacts();
    const QString fileName = FDialogs->saveFileName(this, TMainFormUi::ChipImageDialogOptions(tr("保存整片芯片")));
    if (!fileName.isEmpty())
        StartRun([&] { return FSession->startChipImage(fileName, false); });
}

void TMainForm::actProgramImageClick()
{
    FSession->chipImageFacts();
    const QString fileName = FDialogs->openFileName(this, TMainFormUi::ChipImageDialogOptions(tr("从芯片映像编程")));
    if (!fileName.isEmpty())
        StartRun([&] { return FSession->startChipImage(fileName, true); });
}

void TMainForm::RunAgain(const TRunAgain& again)
{
    if (!again.chipImage.isEmpty()) {
        StartRun([&] { return FSession->startChipImage(again.chipImage, again.kind == TOperationKind::opProgram); });
        return;
    }
    if (!again.throughButton) {
        StartOperation(again.kind);
        return;
    }
    // The button handlers by operation kind, so that a retry runs exactly what the button runs.
    static const std::pair<TOperationKind, void (TMainForm::*)()> handlers[] = {
        { TOperationKind::opProgram, &TMainForm::btnProgramClick },
        { TOperationKind::opRead, &TMainForm::btnReadClick },
        { TOperationKind::opErase, &TMainForm::btnEraseClick },
        { TOperationKind::opVerify, &TMainForm::btnVerifyClick },
        { TOperationKind::opFuseRead, &TMainForm::sbnReadClick },
        { TOperationKind::opFuseWrite, &TMainForm::sbnWriteClick },
        { TOperationKind::opDetect, &TMainForm::sbnDetectClick },
    };
    for (const auto& [kind, handler] : handlers) {
        if (kind == again.kind)
            (this->*handler)();
    }
}

void TMainForm::btnStopClick() { FSession->operation().stop(); }

void TMainForm::JvCreateProcess1Read(const QString& s, bool startsOnNewLine)
{
    if (startsOnNewLine)
        AddOutputLine(s);
    else
        ReplaceLastOutputLine(s);
}

void TMainForm::JvCreateProcess1Terminate(int /*exitCode*/)
{
    UpdateButtons();
    if (const std::optional<TRunAgain> again = FSession->finishRun())
        RunAgain(*again);
}

void TMainForm::AddOutputLine(const QString& text, bool clear) { ui.mmOutput->addLine(text, clear); }

void TMainForm::ReplaceLastOutputLine(const QString& text) { ui.mmOutput->replaceLastLine(text); }

void TMainForm::UpdateButtons()
{
    ui.showRunning(JvCreateProcess1->isRunning());
}

// ---------------------------------------------------------------------------
// Settings

void TMainForm::LoadSettings()
{
    const QString source = Paths().settingsSourcePath();
    FSession->setFirstStart(!QFileInfo::exists(source));
    const TIniFile ini(source);
    // The avrdude first: the parts it knew at the last start are chips config.ini may name.
    FSession->setAvrdude(AvrdudeProgram(Paths().appDir(), ReadSettings(ini).avrdude));
    const TSettings settings = ReadSettings(ini);
    ApplySettings(settings, Model());
    FUnknownSettings = TUnknownSettings::Find(ini, settings);
    ShowAdapter();
    LoadSettingsPort(settings.port);
    for (const QString& line : FUnknownSettings.lines())
        AddOutputLine(line);
    const QString missingPort = FSession->missingSerialPortMessage();
    if (!missingPort.isEmpty())
        AddOutputLine(missingPort);
    ShowDevice();
    FLoadingSettings = true;
    ui.edFlash->setFileName(settings.flash);
    FLoadingSettings = false;
    ui.edEeprom->setFileName(settings.eeprom);
    for (const auto& [box, option] : ui.optionBoxes())
        box->setChecked(Model().option(option));
    ui.showClock(Model().bitClockUs());
    FRememberedFuseFile = settings.fuseFile;
}

void TMainForm::LoadSettingsPort(int portIndex)
{
    // config.ini keeps the port as its place in the list of a parallel or USB adapter.
    if (PortItems(Model().adapter()).isEmpty() || !FindAdapter(Model().adapter()))
        return;
    TMainFormUi::SelectQuietly(ui.cbPort, portIndex);
    if (ui.cbPort->isEditable() && IsUsbSerialNumberPort(Model().serialPort()))
        ui.cbPort->setEditText(Model().serialPort());
    Model().setPortText(ui.cbPort->currentText());
}

void TMainForm::SaveSettings()
{
    // An installed copy starts from the administrators' settings and saves the user's own file.
    TIniFile ini(Paths().settingsSourcePath());
    if (ini.fileName() != Paths().settingsPath())
        ini.setFileName(Paths().settingsPath());
    TSettings settings;
    StoreSettings(Model(), settings);
    const bool listed = Model().serialPort().isEmpty() || !PortItems(Model().adapter()).isEmpty();
    settings.port = listed ? ui.cbPort->currentIndex() : 0;
    settings.flash = ui.edFlash->FileName();
    settings.eeprom = ui.edEeprom->FileName();
    settings.fuseFile = FFuseFile;
    WriteSettings(ini, settings);
    FUnknownSettings.keep(Model(), ini);
    Paths().createSettingsFolder();
    ini.save();
}

// ---------------------------------------------------------------------------
// The adapter and its port

void TMainForm::cbProgrammerChange()
{
    const QString adapter = ui.chosenAdapter();
    if (adapter.isEmpty()) {
        ChooseOtherProgrammer();
        return;
    }
    FSession->chooseAdapter(adapter);
    FillPortList();
}

void TMainForm::ChooseOtherProgrammer()
{
    const std::optional<QStringList> programmers = FSession->otherProgrammers();
    if (!programmers)
        return; // avrdude is asked; the list follows (otherProgrammersKnown)
    if (programmers->isEmpty())
        ShowErrorBox(tr("avrdude 没有列出它认识的编程器。"));
    else
        FSession->chooseOtherProgrammer(FDialogs->chooseItem(this, tr("其他 avrdude 编程器"),
                                            tr("avrdude 认识的编程器（-c）："), *programmers, Model().adapter()),
            *programmers);
    ShowAdapter();
}

void TMainForm::ShowAdapter()
{
    ui.showAdapter(Model().adapter());
    FillPortList();
}

void TMainForm::FillPortList()
{
    if (QLineEdit* typed = ui.showPortList(FSession->fillPortList(), Model().adapter()))
        connect(typed, &QLineEdit::editingFinished, this, [this] { Guard([this] { cbPortChange(); }); });
}

void TMainForm::cbPortDropDown()
{
    if (ui.cbBaud->isVisible() || IsSerialAdapter(Model().adapter()))
        FillPortList();
}

void TMainForm::cbPortChange()
{
    if (ui.cbPort->isEditable()) {
        // A USB adapter: "USB", or the serial number typed.
        const QString shown = FSession->typeUsbPort(ui.cbPort->currentText(), ui.cbPort->itemText(0));
        const QSignalBlocker blocker(ui.cbPort);
        ui.cbPort->setEditText(shown);
        return;
    }
    if (FSession->choosePort(ui.cbPort->currentData().toString(), ui.cbPort->currentText()))
        ui.cbPort->setToolTip(ui.cbPort->currentText());
}

void TMainForm::cbBaudChange() { FSession->chooseBaud(ui.cbBaud->currentData().toInt()); }

// ---------------------------------------------------------------------------
// Port driver check

void TMainForm::StartPendingDriverCheck()
{
    if (!FDriverCheckPending)
        return;
    FDriverCheckPending = false;
    DriverCheckLater->stop();
    if (FSession->isClosing())
        return;
    Guard([this] { PortDriverCheck->check(); });
}
