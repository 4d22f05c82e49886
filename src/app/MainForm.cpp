// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainForm.h"

#include "app/AppIcon.h"
#include "app/FilenameEdit.h"
#include "app/OutputConsole.h"
#include "app/ProductionWindow.h"
#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/Error.h"
#include "base/IntegerText.h"
#include "base/ProgrammingClock.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseMeaning.h"
#include "fuses/FuseModel.h"
#include "fuses/PartDescription.h"
#include "operations/AvrdudeProgrammers.h"
#include "operations/AvrdudeRun.h"
#include "operations/AvrdudeVersion.h"
#include "operations/ChildProcess.h"
#include "operations/ChipOperation.h"
#include "operations/ChipSignature.h"
#include "operations/CommandLine.h"
#include "operations/FuseReadback.h"
#include "operations/PortDriverCheck.h"
#include "operations/RunFollowUp.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// Translated where used (TMainForm::tr), so that they follow the installed language.
const char* const kFuseCaption = QT_TRANSLATE_NOOP("TMainForm", "熔丝位设置");
const char* const kAllFiles = QT_TRANSLATE_NOOP("TMainForm", "所有文件");

// The child processes that start-up runs in the background (avrdude's version, the driver
// check) start once the window has drawn itself, so that they do not compete with its first
// frame for the processor; a window that has not drawn itself by then (hidden, or built under
// test) starts them all the same.
constexpr int kBackgroundStartLatestMs = 1000;

// The extended boxes are all as wide as bit 0's: newer chips name BODLEVEL2 or HWBE there.
const int kBitBoxWidths[FuseGroupCount] = { 82, 81, 82, 54 };

template <class W>
W* Place(W* widget, const char* name, int x, int y, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    return Place(new QGroupBox(caption, parent), name, x, y, w, h);
}

QCheckBox* MakeCheckBox(
    QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, bool checked = false)
{
    auto* box = Place(new QCheckBox(caption, parent), name, x, y, w, h);
    box->setChecked(checked);
    return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    return Place(new QPushButton(caption, parent), name, x, 473, 75, 23);
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    auto* button = Place(new QToolButton(parent), name, x, 218, 52, 22);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QComboBox* MakeList(QWidget* parent, const char* name, int y, const QStringList& items)
{
    auto* list = Place(new QComboBox(parent), name, 8, y, 120, 21);
    list->addItems(items);
    return list;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int width)
{
    return Place(new QLabel(caption, parent), name, x, 3, width, 13);
}

TFilenameEdit* MakeFilenameEdit(QWidget* parent, const char* name, const QString& filter)
{
    auto* edit = Place(new TFilenameEdit(parent), name, 8, 18, 343, 21);
    edit->setDialogTitle(TMainForm::tr("打开..."));
    edit->setDefaultExt(QStringLiteral("hex"));
    edit->setFilter(filter);
    return edit;
}

// Selects an item without raising the list's change event; an index outside
// the list leaves nothing selected.
void SelectIndex(QComboBox* list, int index)
{
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

QString AppDirOfExecutable()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

} // namespace

TMainForm::TMainForm(const QString& appDir, std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : TMainForm(
        TAppPaths::ForProgramFolder(appDir.isEmpty() ? AppDirOfExecutable() : appDir), std::move(dialogs), parent)
{
}

TMainForm::TMainForm(const TAppPaths& paths, std::unique_ptr<TDialogs> dialogs, QWidget* parent)
    : QWidget(parent)
    , FAppDir(paths.appDir())
    , FPaths(paths)
    , FModel(new TSetupModel(this))
    , FAvrdude(AvrdudePath(paths.appDir()))
    , FDialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>())
{
    CreateControls();
    ConnectHandlers();
    FormCreate();
}

TMainForm::~TMainForm() { delete FProductionWindow; }

void TMainForm::CreateControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("QELTA 1.1"));
    // A fixed-size dialog frame: close and context-help boxes, no minimize or maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(519, 503);
    move(318, 92);
    setWindowIcon(ApplicationIcon());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // Before any control exists: each takes the font as it is made, instead of every one of
    // them being told of a new font and laid out again afterwards.
    SetWindowFont();

    GroupBox1 = MakeGroupBox(this, "GroupBox1", QStringLiteral("FLASH"), 8, 6, 359, 51);
    edFlash = MakeFilenameEdit(GroupBox1, "edFlash", tr(kAllFiles) + QStringLiteral(" (*.hex)|*.hex|*.hex|*.hex"));
    GroupBox2 = MakeGroupBox(this, "GroupBox2", QStringLiteral("EEPROM"), 8, 64, 359, 54);
    edEeprom = MakeFilenameEdit(
        GroupBox2, "edEeprom", tr(kAllFiles) + QStringLiteral(" (*.hex;*.eep)|*.hex;*.eep|*.hex|*.hex|*.eep|*.eep"));
    edFlash->setDialogs(FDialogs.get());
    edEeprom->setDialogs(FDialogs.get());

    GroupBox3 = MakeGroupBox(this, "GroupBox3", tr("编程器及器件"), 372, 6, 139, 112);
    cbProgrammer = MakeList(GroupBox3, "cbProgrammer", 18, { QStringLiteral("PonyProg"), QStringLiteral("USBasp") });
    cbPort
        = MakeList(GroupBox3, "cbPort", 50, { QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3") });
    // The port list shares its row with the programming clock.
    cbPort->resize(50, 21);
    cbClock = Place(new QComboBox(GroupBox3), "cbClock", 62, 50, 66, 21);
    for (int period : ProgrammingClock::Choices())
        cbClock->addItem(period == 0 ? tr("自动") : ProgrammingClock::ShortClockText(period), period);
    cbClock->setToolTip(tr("编程时钟（avrdude -B）：芯片时钟很慢时选慢一些，须低于芯片时钟的四分之一"));
    cbMCU = MakeList(GroupBox3, "cbMCU", 82, DeviceNames());
    // Typing narrows the list to the chips whose names contain what was typed.
    cbMCU->setEditable(true);
    cbMCU->setInsertPolicy(QComboBox::NoInsert);
    cbMCU->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cbMCU->completer()->setFilterMode(Qt::MatchContains);
    cbMCU->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    for (int index = 0; index < DeviceCount; ++index) {
        const int same = DeviceIndexForSignature(Devices()[index].signature);
        if (same != index)
            cbMCU->setItemData(index, tr("签名与 %1 相同，按 %1 识别").arg(QLatin1String(Devices()[same].name)),
                Qt::ToolTipRole);
    }
    cbMCU->setCurrentIndex(-1);

    gbxFuse = MakeGroupBox(this, "gbxFuse", tr(kFuseCaption), 8, 121, 359, 243);
    plFuse = Place(new QFrame(gbxFuse), "plFuse", 8, 16, 343, 20);
    plFuse->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FFuseCaptions[fgLow] = MakeLabel(plFuse, "Label1", tr("低字节:"), 17, 41);
    lbLow = MakeLabel(plFuse, "lbLow", QStringLiteral("0xFF"), 58, 26);
    FFuseCaptions[fgHigh] = MakeLabel(plFuse, "Label3", tr("高字节:"), 96, 41);
    lbHigh = MakeLabel(plFuse, "lbHigh", QStringLiteral("0xFF"), 137, 26);
    FFuseCaptions[fgExt] = MakeLabel(plFuse, "Label5", tr("扩展位:"), 175, 41);
    lbExt = MakeLabel(plFuse, "lbExt", QStringLiteral("0xFF"), 216, 26);
    FFuseCaptions[fgLock] = MakeLabel(plFuse, "Label7", tr("加密位:"), 254, 41);
    lbLock = MakeLabel(plFuse, "lbLock", QStringLiteral("0xFF"), 295, 26);

    gbxLowByte = MakeGroupBox(gbxFuse, "gbxLowByte", tr("熔丝低位"), 8, 39, 90, 179);
    gbxHighByte = MakeGroupBox(gbxFuse, "gbxHighByte", tr("熔丝高位"), 101, 39, 90, 179);
    gbxExtByte = MakeGroupBox(gbxFuse, "gbxExtByte", tr("扩展位"), 194, 39, 90, 179);
    gbxLockByte = MakeGroupBox(gbxFuse, "gbxLockByte", tr("加密位"), 287, 39, 65, 179);
    for (int group = 0; group < FuseGroupCount; ++group) {
        QGroupBox* box = FuseGroupBox(group);
        for (int bit = 0; bit < FuseBitCount; ++bit) {
            const QByteArray name = FuseGroups()[group].prefix + QByteArray::number(bit);
            const int width = kBitBoxWidths[group];
            // The captions are the model's bit names (ShowFuseLayout).
            QCheckBox* check = MakeCheckBox(box, name.constData(), QString(), 6, 16 + (7 - bit) * 20, width, 17);
            FFuseBoxes[group][bit] = check;
        }
    }
    sbnRead = MakeSpeedButton(gbxFuse, "sbnRead", tr("读出(&G)"), 83);
    sbnWrite = MakeSpeedButton(gbxFuse, "sbnWrite", tr("写入(&W)"), 137);
    sbnDefault = MakeSpeedButton(gbxFuse, "sbnDefault", tr("默认(&D)"), 191);
    sbnSave = MakeSpeedButton(gbxFuse, "sbnSave", tr("保存(&S)"), 245);
    sbnLoad = MakeSpeedButton(gbxFuse, "sbnLoad", tr("加载(&L)"), 300);
    sbnDetect = MakeSpeedButton(gbxFuse, "sbnDetect", tr("识别(&I)"), 29);
    sbnDetect->setToolTip(tr("读取芯片签名，在器件列表中选中编程器上的芯片"));

    GroupBox9 = MakeGroupBox(this, "GroupBox9", tr("编程选项"), 372, 121, 139, 182);
    ckbVerify = MakeCheckBox(GroupBox9, "ckbVerify", tr("芯片检验"), 6, 16, 115, 17, true);
    ckbErase = MakeCheckBox(GroupBox9, "ckbErase", tr("芯片擦除"), 6, 36, 115, 17, true);
    ckbFlash = MakeCheckBox(GroupBox9, "ckbFlash", tr("编程FLASH"), 6, 56, 115, 17, true);
    ckbEerpom = MakeCheckBox(GroupBox9, "ckbEerpom", tr("编程EEPROM"), 6, 76, 115, 17, true);
    ckbFuse = MakeCheckBox(GroupBox9, "ckbFuse", tr("编程熔丝位"), 6, 96, 115, 17, true);
    ckbLock = MakeCheckBox(GroupBox9, "ckbLock", tr("编程加密位"), 6, 116, 115, 17, true);
    ckbProgress = MakeCheckBox(GroupBox9, "ckbProgress", tr("显示进度条"), 6, 136, 115, 17, true);
    ckbDelay = MakeCheckBox(GroupBox9, "ckbDelay", tr("显示设备信息"), 6, 156, 115, 17);

    GroupBox5 = MakeGroupBox(this, "GroupBox5", tr("退出模式"), 372, 306, 139, 58);
    ckbReset = MakeCheckBox(GroupBox5, "ckbReset", tr("复位"), 6, 16, 50, 17);
    ckbNoReset = MakeCheckBox(GroupBox5, "ckbNoReset", tr("不复位"), 70, 16, 60, 17);
    ckbVCC = MakeCheckBox(GroupBox5, "ckbVCC", tr("电源"), 6, 36, 50, 17);
    ckbNoVCC = MakeCheckBox(GroupBox5, "ckbNoVCC", tr("关电源"), 70, 36, 60, 17);

    mmOutput = Place(new TOutputConsole(this), "mmOutput", 8, 370, 502, 98);
    CheckBox1 = MakeCheckBox(this, "CheckBox1", tr("总在最上面"), 8, 476, 82, 17);
    btnErase = MakeButton(this, "btnErase", tr("擦除(&E)"), 115);
    btnProgram = MakeButton(this, "btnProgram", tr("编程(&P)"), 195);
    btnVerify = MakeButton(this, "btnVerify", tr("校验(&V)"), 275);
    btnRead = MakeButton(this, "btnRead", tr("读取(&R)"), 355);
    btnExit = MakeButton(this, "btnExit", tr("退出(&X)"), 435);
    btnStop = MakeButton(this, "btnStop", tr("停止(&S)"), 435);
    btnStop->setVisible(false);
    btnProgram->setDefault(true);

    FOperation = new TChipOperation(this);
    AvrdudeRun = FOperation->run();
    JvCreateProcess1 = AvrdudeRun->process();
    JvCreateProcess1->setObjectName(QStringLiteral("JvCreateProcess1"));
    PortDriverCheck = new TPortDriverCheck(FAppDir, this);
    JvCreateProcess2 = PortDriverCheck->process();
    JvCreateProcess2->setObjectName(QStringLiteral("JvCreateProcess2"));
    AvrdudeVersionProbe = new TAvrdudeVersionProbe(AvrdudePath(FAppDir), this);
    DriverCheckLater = new QTimer(this);
    DriverCheckLater->setSingleShot(true);
    connect(DriverCheckLater, &QTimer::timeout, this, &TMainForm::StartPendingDriverCheck);

    // Production runs live in a window of their own; the main window offers it by shortcut and
    // in its context menu, so that its own layout stays as it is.
    actProduction = new QAction(tr("批量生产(&M)…"), this);
    actProduction->setObjectName(QStringLiteral("actProduction"));
    actProduction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    actProduction->setShortcutContext(Qt::WindowShortcut);
    addAction(actProduction);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Tab order: the window's children in their order, each group box's
    // controls top to bottom, the bit boxes from bit 0 up.
    QList<QWidget*> order { edFlash, edEeprom, cbProgrammer, cbPort, cbClock, cbMCU };
    for (int group = 0; group < FuseGroupCount; ++group) {
        for (int bit = 0; bit < FuseBitCount; ++bit)
            order << FFuseBoxes[group][bit];
    }
    order << ckbVerify << ckbErase << ckbFlash << ckbEerpom << ckbFuse << ckbLock << ckbProgress << ckbDelay << btnErase
          << btnProgram << btnVerify << btnRead << btnExit << ckbReset << ckbNoReset << ckbNoVCC << ckbVCC << mmOutput
          << btnStop << CheckBox1;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    ShowFuseLayout();
}

void TMainForm::ConnectHandlers()
{
    auto on = [this](auto* sender, auto signal, void (TMainForm::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    on(btnExit, &QPushButton::clicked, &TMainForm::btnExitClick);
    on(CheckBox1, &QCheckBox::toggled, &TMainForm::CheckBox1Click);
    on(cbMCU, &QComboBox::activated, &TMainForm::cbMCUChange);
    on(cbProgrammer, &QComboBox::activated, &TMainForm::cbProgrammerChange);
    connect(cbProgrammer, &QComboBox::activated, this, [this] { FProgrammerTouched = true; });
    on(btnProgram, &QPushButton::clicked, &TMainForm::btnProgramClick);
    on(btnRead, &QPushButton::clicked, &TMainForm::btnReadClick);
    on(btnVerify, &QPushButton::clicked, &TMainForm::btnVerifyClick);
    on(btnErase, &QPushButton::clicked, &TMainForm::btnEraseClick);
    on(btnStop, &QPushButton::clicked, &TMainForm::btnStopClick);
    on(sbnRead, &QToolButton::clicked, &TMainForm::sbnReadClick);
    on(sbnWrite, &QToolButton::clicked, &TMainForm::sbnWriteClick);
    on(sbnDefault, &QToolButton::clicked, &TMainForm::sbnDefaultClick);
    on(sbnSave, &QToolButton::clicked, &TMainForm::sbnSaveClick);
    on(sbnLoad, &QToolButton::clicked, &TMainForm::sbnLoadClick);
    on(sbnDetect, &QToolButton::clicked, &TMainForm::sbnDetectClick);
    on(actProduction, &QAction::triggered, &TMainForm::actProductionClick);
    // The controls the model follows as they change.
    for (const auto& [box, option] : OptionBoxes()) {
        connect(box, &QCheckBox::toggled, this, [this, option = option](bool checked) { FModel->setOption(option, checked); });
    }
    connect(edFlash, &QLineEdit::textChanged, FModel, &TSetupModel::setFlashFile);
    connect(edEeprom, &QLineEdit::textChanged, FModel, &TSetupModel::setEepromFile);
    connect(cbPort, &QComboBox::currentTextChanged, FModel, &TSetupModel::setPortText);
    connect(cbClock, &QComboBox::currentIndexChanged, this,
        [this] { FModel->setBitClockUs(cbClock->currentData().toInt()); });
    // Text typed into the device list that names no chip goes back to the chip selected.
    connect(cbMCU->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (cbMCU->currentText() != McuText())
            cbMCU->setEditText(McuText());
    });

    connect(FOperation, &TChipOperation::read, this,
        [this](const QString& s, bool startsOnNewLine) { Guard([&] { JvCreateProcess1Read(s, startsOnNewLine); }); });
    connect(FOperation, &TChipOperation::finished, this,
        [this](const TChipVerdict& verdict) { Guard([&] { JvCreateProcess1Terminate(verdict.exitCode); }); });
    connect(
        PortDriverCheck, &TPortDriverCheck::failed, this, [this](const QString& message) { ShowErrorBox(message); });
    // Some hints (USB, Linux parallel ports) read what the port driver check found.
    connect(PortDriverCheck, &TPortDriverCheck::statusEnded, FOperation, &TChipOperation::setDriverStatus);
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
    Guard([this] { LoadRememberedFuseFile(); });
    // A fuse write needs avrdude's version; asking for it in the background
    // once the window has drawn itself (paintEvent), or after a while for a
    // window that is not drawn, means the answer is there long before the
    // first write.
    Guard([this] { AvrdudeVersionProbe->startLater(kBackgroundStartLatestMs); });
    Guard([this] { ChooseStartingProgrammer(); });
}

void TMainForm::SetWindowFont()
{
    // The layout is drawn for Tahoma 8; where Tahoma is missing, narrow
    // fonts of the same size keep the captions inside their boxes, and the
    // CJK font covers the Chinese captions.
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
            { QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                QStringLiteral("Arial"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC") });
        return true;
    }();
    Q_UNUSED(substituted);
    QFont windowFont(QStringLiteral("Tahoma"), 8);
    // Hinted in full, as Windows draws Tahoma: sharp at 8 points, and drawn by
    // the fonts' own hinting instructions. The lighter hinting FreeType does
    // otherwise goes through its auto-hinter, which first studies every font it
    // meets, the whole CJK font included: a sixth of the work before the window
    // is first on the screen.
    windowFont.setHintingPreference(QFont::PreferFullHinting);
    setFont(windowFont);
}

void TMainForm::FormClose()
{
    FClosing = true;
    PortDriverCheck->close();
    Guard([this] { SaveSettings(); });
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Right after the first frame is on the screen.
    if (AvrdudeVersionProbe->isStartPending())
        QTimer::singleShot(0, AvrdudeVersionProbe, [probe = AvrdudeVersionProbe] {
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
        QPushButton* target = focused ? focused : btnProgram;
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
    setWindowFlag(Qt::WindowStaysOnTopHint, CheckBox1->isChecked());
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
// Fuse bit model

QGroupBox* TMainForm::FuseGroupBox(int group) const
{
    QGroupBox* const boxes[FuseGroupCount] = { gbxLowByte, gbxHighByte, gbxExtByte, gbxLockByte };
    return boxes[group];
}

QLabel* TMainForm::FuseLabel(int group) const
{
    QLabel* const labels[FuseGroupCount] = { lbLow, lbHigh, lbExt, lbLock };
    return labels[group];
}

QCheckBox* TMainForm::FuseBox(const QString& prefix, int bit) const
{
    const int group = FuseGroupOfPrefix(prefix);
    if (group < 0 || bit < 0 || bit >= FuseBitCount)
        throw QeltaError(tr("没有名为 %1%2 的位复选框").arg(prefix).arg(bit));
    return FFuseBoxes[group][bit];
}

static int GroupOfPrefix(const QString& prefix)
{
    const int group = FuseGroupOfPrefix(prefix);
    if (group < 0)
        throw QeltaError(TMainForm::tr("没有名为 %1%2 的位复选框").arg(prefix).arg(0));
    return group;
}

int TMainForm::GetFuseByte(const QString& prefix) const { return FModel->fuseByte(GroupOfPrefix(prefix)); }

void TMainForm::SetFuseByte(const QString& prefix, int value) { FModel->setFuseByte(GroupOfPrefix(prefix), value); }

void TMainForm::UpdateFuseLabel(int group)
{
    FuseLabel(group)->setText(ByteText(FModel->fuseByte(group)));
    UpdateFuseToolTip(group);
    // The low and the high byte explain each other (CKOPT and the clock source).
    if (group == fgLow || group == fgHigh)
        UpdateFuseToolTip(group == fgLow ? fgHigh : fgLow);
}

void TMainForm::UpdateFuseToolTip(int group)
{
    // In words for the device avrdude is given, whatever captions the boxes show.
    const TDeviceFacts* facts = DeviceFactsForCode(PartOrFallback(FModel->part()));
    if (!facts) {
        FuseLabel(group)->setToolTip(QString());
        return;
    }
    TFuseBytes bytes = FModel->presentBytes();
    bytes[group] = std::uint8_t(FModel->fuseByte(group));
    FuseLabel(group)->setToolTip(TFuseMeaning::ToolTip(*facts, group, bytes));
}

void TMainForm::UpdateLowLabel() { UpdateFuseLabel(fgLow); }

void TMainForm::UpdateHighLabel() { UpdateFuseLabel(fgHigh); }

void TMainForm::UpdateExtLabel() { UpdateFuseLabel(fgExt); }

void TMainForm::UpdateLockLabel() { UpdateFuseLabel(fgLock); }

void TMainForm::HookFuseBoxes()
{
    // A click tells the model; the model's change sets the boxes and the label.
    for (int group = 0; group < FuseGroupCount; ++group) {
        for (int bit = 0; bit < FuseBitCount; ++bit) {
            connect(FFuseBoxes[group][bit], &QCheckBox::toggled, this, [this, group, bit](bool checked) {
                Guard([&] { FModel->setBitProgrammed(group, bit, checked); });
            });
        }
    }
    connect(FModel, &TSetupModel::fuseChanged, this, [this](int group) { Guard([&] { ShowFuseByte(group); }); });
    connect(FModel, &TSetupModel::fuseLayoutChanged, this, [this] { Guard([&] { ShowFuseLayout(); }); });
}

void TMainForm::ShowFuseByte(int group)
{
    if (group < 0 || group >= FuseGroupCount)
        return;
    for (int bit = 0; bit < FuseBitCount; ++bit) {
        QCheckBox* box = FFuseBoxes[group][bit];
        const QSignalBlocker blocker(box);
        box->setChecked(FModel->bitProgrammed(group, bit));
    }
    UpdateFuseLabel(group);
}

void TMainForm::ShowFuseLayout()
{
    for (int group = 0; group < FuseGroupCount; ++group) {
        for (int bit = 0; bit < FuseBitCount; ++bit)
            LoadBitBox(FFuseBoxes[group][bit], FModel->fuseByteState(group).bits[std::size_t(bit)]);
        // A chip shows only the bytes it has (an ATtiny13A two fuse bytes and the lock byte).
        const bool present = FModel->bytePresent(group);
        FuseGroupBox(group)->setVisible(present);
        FFuseCaptions[group]->setVisible(present);
        FuseLabel(group)->setVisible(present);
    }
    for (int group = 0; group < FuseGroupCount; ++group)
        ShowFuseByte(group);
}

// ---------------------------------------------------------------------------
// Part descriptions

void TMainForm::cbMCUChange()
{
    FModel->setPart(cbMCU->currentIndex() < 0 ? QString() : DeviceCode(cbMCU->currentIndex()));
    LoadPartDescription();
}

QString TMainForm::McuText() const { return cbMCU->itemText(cbMCU->currentIndex()); }

void TMainForm::SelectDevice(int index)
{
    SelectIndex(cbMCU, index);
    cbMCUChange();
}

void TMainForm::LoadPartDescription()
{
    // The chip's bits from its facts; with no chip chosen the boxes stay as they are.
    if (FModel->loadFuseDefaults())
        SetFuseCaption(QString()); // the boxes no longer show a loaded fuse settings file
    // The extended byte's absent bits count differently per chip.
    for (int group = 0; group < FuseGroupCount; ++group)
        UpdateFuseLabel(group);
}

void TMainForm::LoadBitBox(QCheckBox* box, const TFuseBitState& bit)
{
    const QSignalBlocker blocker(box);
    box->setChecked(bit.present && bit.programmed);
    box->setText(bit.present ? bit.name : QString());
    box->setToolTip(bit.present ? bit.text : QString());
    box->setEnabled(bit.present && !bit.locked);
}

void TMainForm::sbnDefaultClick()
{
    SetFuseCaption(QString());
    LoadPartDescription();
}

void TMainForm::SetFuseCaption(const QString& fileName)
{
    FFuseFile = fileName;
    gbxFuse->setTitle(
        fileName.isEmpty() ? tr(kFuseCaption) : tr(kFuseCaption) + QStringLiteral(" - ") + FuseFileBaseName(fileName));
}

// ---------------------------------------------------------------------------
// Fuse settings files

QString TMainForm::MakeFuseFileText() const
{
    std::array<bool, FuseGroupCount> present {};
    std::array<std::uint8_t, FuseGroupCount> bytes {};
    for (int group = 0; group < FuseGroupCount; ++group) {
        present[group] = FModel->bytePresent(group);
        bytes[group] = static_cast<std::uint8_t>(FModel->fuseByte(group));
    }
    return ::MakeFuseFileText(present, bytes);
}

static TFileDialogOptions FuseFileDialogOptions()
{
    TFileDialogOptions options;
    options.filter = QStringLiteral("*.fuse|*.fuse|") + TMainForm::tr(kAllFiles) + QStringLiteral("(*.*)|*.*");
    options.defaultExt = QStringLiteral("fuse");
    return options;
}

void TMainForm::sbnSaveClick()
{
    const QString fileName = FDialogs->saveFileName(this, FuseFileDialogOptions());
    if (fileName.isEmpty())
        return;
    WriteFuseFile(fileName, MakeFuseFileText());
    SetFuseCaption(fileName);
}

void TMainForm::sbnLoadClick()
{
    const QString fileName = FDialogs->openFileName(this, FuseFileDialogOptions());
    if (fileName.isEmpty())
        return;
    LoadFuseFile(fileName);
}

void TMainForm::LoadFuseFile(const QString& fileName)
{
    // The whole file is read and checked here: a file that is not a fuse
    // settings file, or holds a value that is no byte anywhere, raises its
    // error before the caption, flags or boxes change.
    const auto bytes = ReadFuseFile(fileName);
    SetFuseCaption(fileName);
    for (int group = 0; group < FuseGroupCount; ++group) {
        FModel->setBytePresent(group, bytes[group].has_value());
        if (bytes[group])
            FModel->setFuseByte(group, *bytes[group]);
    }
}

// ---------------------------------------------------------------------------
// Operations

TCommandOptions TMainForm::RunOptions(int kind) const
{
    TCommandOptions options = CommandOptions();
    // Only a fuse write carries "-u", and only avrdude before 7.0 wants it.
    // The version comes from the probe started with the window and is never
    // waited for: while it is unknown (the probe has not answered yet, or
    // bin/avrdude was just replaced) "-u" is passed, as for an old avrdude.
    // Wrong only for avrdude 8, which then refuses to run and changes nothing.
    if (kind == opFuseWrite)
        options.passSafemodeOff = NeedsSafemodeOff(AvrdudeVersionProbe->version());
    return options;
}

void TMainForm::BuildCommandLine(int kind) { FCmdLine = ::BuildCommandLine(RunOptions(kind), kind).display; }

TCommandOptions TMainForm::CommandOptions() const
{
    TCommandOptions options = FModel->commandOptions();
    options.appDir = FAppDir;
    options.dataDir = FPaths.dataDir();
    options.avrdude = FAvrdude;
    return options;
}

bool TMainForm::ConfirmFuseWrite(int kind)
{
    if (kind != opProgram && kind != opFuseWrite)
        return true;
    const TCommandOptions options = CommandOptions();
    const QStringList consequences = FFuseGuard.consequences(PartOrFallback(options.part),
        WrittenFuseBytes(options, kind), VerifiesBeforeLock(options, kind), options.bitClockUs);
    if (consequences.isEmpty())
        return true;
    return ShowMessageBox(TFuseWriteGuard::QuestionText(consequences), TFuseWriteGuard::QuestionCaption(),
               QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void TMainForm::StartOperation(int kind)
{
    // A run started with the programmer shown: the starting choice is no longer changed for it.
    FProgrammerTouched = true;
    // No starts nothing: the command line, the console and every control stay as they were.
    if (!ConfirmFuseWrite(kind))
        return;
    BuildCommandLine(kind);
    try {
        FOperation->start(RunOptions(kind), kind, FPaths.settingsPath());
    } catch (const TAvrdudeStartError& error) {
        // avrdude could not be started at all: the box also says where it was looked for.
        ShowErrorBox(error.message(),
            TFailureExplainer::texts(TFailureExplainer::explainStartFailure(FAvrdude, FPaths.settingsPath())));
        return;
    }
    UpdateButtons();
    AddOutputLine(FCmdLine, true);
}

void TMainForm::btnProgramClick()
{
    const QString caption = tr("提示");
    if (!QFileInfo(edFlash->text()).isFile()) {
        ShowMessageBox(tr("Flash文件不存在,请重新输入正确的文件路径!"), caption, QMessageBox::Information);
        return;
    }
    if (!edEeprom->text().trimmed().isEmpty() && !QFileInfo(edEeprom->text()).isFile()) {
        ShowMessageBox(tr("EEPROM文件不存在,请重新输入正确的文件路径!"), caption, QMessageBox::Information);
        return;
    }
    StartOperation(opProgram);
}

void TMainForm::btnReadClick()
{
    FPaths.createDataFolder();
    StartOperation(opRead);
}

void TMainForm::btnVerifyClick() { StartOperation(opVerify); }

void TMainForm::btnEraseClick() { StartOperation(opErase); }

void TMainForm::sbnReadClick()
{
    FPaths.createDataFolder();
    SetFuseCaption(QString());
    StartOperation(opFuseRead);
}

void TMainForm::sbnWriteClick() { StartOperation(opFuseWrite); }

void TMainForm::sbnDetectClick()
{
    FPaths.createDataFolder();
    StartOperation(opDetect);
}

void TMainForm::actProductionClick()
{
    if (!FProductionWindow)
        // A window of its own, not a child: a batch goes on when the main window is closed, and
        // the program ends only once the production window is closed too (which stops the batch
        // cleanly first).
        FProductionWindow = new TProductionWindow(FAppDir, QString(), FAvrdude);
    FProductionWindow->show();
    FProductionWindow->raise();
    FProductionWindow->activateWindow();
}

void TMainForm::RunOperation(int kind)
{
    switch (kind) {
    case opProgram:
        btnProgramClick();
        break;
    case opRead:
        btnReadClick();
        break;
    case opErase:
        btnEraseClick();
        break;
    case opVerify:
        btnVerifyClick();
        break;
    case opFuseRead:
        sbnReadClick();
        break;
    case opFuseWrite:
        sbnWriteClick();
        break;
    case opDetect:
        sbnDetectClick();
        break;
    default:
        break;
    }
}

void TMainForm::btnStopClick() { AvrdudeRun->stop(); }

void TMainForm::JvCreateProcess1Read(const QString& s, bool startsOnNewLine)
{
    if (startsOnNewLine)
        AddOutputLine(s, false);
    else
        ReplaceLastOutputLine(s);
}

void TMainForm::JvCreateProcess1Terminate(int /*exitCode*/)
{
    UpdateButtons();
    const TChipVerdict& verdict = FOperation->verdict();
    for (const QString& failure : verdict.fileFailures)
        AddOutputLine(failure, false);
    // The hints come last, also when the read-back reports an error.
    const auto addHints = [this, &verdict] {
        for (const QString& hint : verdict.hintTexts())
            AddOutputLine(hint, false);
    };
    try {
        if (verdict.kind == opRead || verdict.kind == opFuseRead)
            ApplyFuseReadback(verdict.readback);
    } catch (...) {
        addHints();
        throw;
    }
    addHints();
    FinishRun(verdict);
}

const TChipVerdict& TMainForm::LastVerdict() const { return FOperation->verdict(); }

void TMainForm::FinishRun(const TChipVerdict& verdict)
{
    if (verdict.outcome == TChipVerdict::Stopped)
        return;
    if (verdict.kind == opDetect && verdict.signature) {
        const TChipSignature& detected = *verdict.signature;
        if (detected.outcome != TChipSignature::csNoFile || verdict.hints.isEmpty())
            AddOutputLine(detected.text(), false);
        if (detected.outcome == TChipSignature::csFound && detected.deviceIndex != cbMCU->currentIndex())
            SelectDevice(detected.deviceIndex);
    }
    const TRunFollowUp& offer = verdict.followUp;
    if (offer.kind == TRunFollowUp::fuNone)
        return;
    if (ShowMessageBox(offer.question(), tr("提示"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    switch (offer.kind) {
    case TRunFollowUp::fuSlowerClock:
        cbClock->setCurrentIndex(cbClock->findData(offer.bitClockUs));
        RunOperation(verdict.kind);
        break;
    case TRunFollowUp::fuSelectChip:
        SelectDevice(offer.deviceIndex);
        break;
    case TRunFollowUp::fuReadSignature:
        sbnDetectClick();
        break;
    case TRunFollowUp::fuNone:
        break;
    }
}

void TMainForm::ApplyFuseReadback(const TFuseReadback& readback)
{
    // A byte counts as read from the chip only when avrdude ended well, nobody stopped it and
    // its file held a number: a failed run never makes a risky setting look safe.
    const TFuseBytes& fromChip = readback.fromChip;
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (readback.values[group] && FModel->bytePresent(group))
            FModel->setFuseByte(group, *readback.values[group]);
    }

    // What each byte read means, one console line each, in words for the device avrdude read.
    const QString code = PartOrFallback(FOperation->options().part);
    const TDeviceFacts* facts = DeviceFactsForCode(code);
    for (int group = 0; group < FuseGroupCount; ++group) {
        if (!fromChip[group])
            continue;
        FFuseGuard.recordRead(code, group, *fromChip[group]);
        if (facts)
            AddOutputLine(TFuseMeaning::Line(*facts, group, fromChip), false);
    }
    if (!readback.firstError.isEmpty())
        throw QeltaError(readback.firstError);
}

void TMainForm::AddOutputLine(const QString& text, bool clear) { mmOutput->addLine(text, clear); }

void TMainForm::ReplaceLastOutputLine(const QString& text) { mmOutput->replaceLastLine(text); }

void TMainForm::UpdateButtons()
{
    const bool ready = !JvCreateProcess1->isRunning();
    for (QWidget* control : std::initializer_list<QWidget*> {
             btnErase, btnProgram, btnVerify, btnRead, sbnRead, sbnWrite, sbnDefault, sbnLoad, sbnSave, sbnDetect })
        control->setEnabled(ready);
    btnExit->setVisible(ready);
    btnStop->setVisible(!ready);
}

// ---------------------------------------------------------------------------
// Settings

// The option and exit-mode boxes with the settings that remember them.
// The option and exit-mode settings config.ini remembers.
static const std::pair<TRunOption, bool TOptionSettings::*> kOptionSettings[] = {
    { TRunOption::Verify, &TOptionSettings::verify },
    { TRunOption::Erase, &TOptionSettings::erase },
    { TRunOption::Flash, &TOptionSettings::flash },
    { TRunOption::Eeprom, &TOptionSettings::eeprom },
    { TRunOption::Fuse, &TOptionSettings::fuse },
    { TRunOption::Lock, &TOptionSettings::lock },
    { TRunOption::Progress, &TOptionSettings::progress },
    { TRunOption::DeviceInfo, &TOptionSettings::delay },
    { TRunOption::ExitReset, &TOptionSettings::reset },
    { TRunOption::ExitNoReset, &TOptionSettings::noReset },
    { TRunOption::ExitVcc, &TOptionSettings::vcc },
    { TRunOption::ExitNoVcc, &TOptionSettings::noVcc },
};

std::array<std::pair<QCheckBox*, TRunOption>, RunOptionCount> TMainForm::OptionBoxes() const
{
    return { { { ckbVerify, TRunOption::Verify }, { ckbErase, TRunOption::Erase }, { ckbFlash, TRunOption::Flash },
        { ckbEerpom, TRunOption::Eeprom }, { ckbFuse, TRunOption::Fuse }, { ckbLock, TRunOption::Lock },
        { ckbProgress, TRunOption::Progress }, { ckbDelay, TRunOption::DeviceInfo },
        { ckbReset, TRunOption::ExitReset }, { ckbNoReset, TRunOption::ExitNoReset }, { ckbVCC, TRunOption::ExitVcc },
        { ckbNoVCC, TRunOption::ExitNoVcc } } };
}

void TMainForm::LoadSettings()
{
    const QString source = FPaths.settingsSourcePath();
    FFirstStart = !QFileInfo::exists(source);
    const TIniFile ini(source);
    const TSettings settings = ReadSettings(ini);
    SelectIndex(cbProgrammer, AdapterIndex(settings.adapter));
    cbProgrammerChange();
    SelectIndex(cbPort, settings.port);
    FModel->setPortText(cbPort->currentText());
    SelectIndex(cbMCU, DeviceIndexForCode(settings.part));
    FModel->setPart(settings.part);
    edFlash->setFileName(settings.flash);
    edEeprom->setFileName(settings.eeprom);
    for (const auto& [option, setting] : kOptionSettings)
        FModel->setOption(option, settings.options.*setting);
    for (const auto& [box, option] : OptionBoxes())
        box->setChecked(FModel->option(option));
    FRememberedFuseFile = settings.fuseFile;
    FAvrdude = AvrdudeProgram(FAppDir, settings.avrdude);
    AvrdudeVersionProbe->setToolPath(FAvrdude);
    SelectIndex(cbClock, cbClock->findData(settings.bitClock));
    FModel->setBitClockUs(cbClock->currentData().toInt());
}

void TMainForm::SaveSettings()
{
    // An installed copy starts from the administrators' settings and saves the user's own file.
    TIniFile ini(FPaths.settingsSourcePath());
    if (ini.fileName() != FPaths.settingsPath())
        ini.setFileName(FPaths.settingsPath());
    TSettings settings;
    settings.adapter = FModel->adapter();
    settings.port = cbPort->currentIndex();
    settings.part = FModel->part();
    settings.flash = edFlash->FileName();
    settings.eeprom = edEeprom->FileName();
    for (const auto& [option, setting] : kOptionSettings)
        settings.options.*setting = FModel->option(option);
    settings.fuseFile = FFuseFile;
    settings.bitClock = FModel->bitClockUs();
    WriteSettings(ini, settings);
    FPaths.createSettingsFolder();
    ini.save();
}

void TMainForm::LoadRememberedFuseFile()
{
    const QString fileName = std::exchange(FRememberedFuseFile, QString());
    // A file moved or deleted since is quietly forgotten; one that is there
    // but no longer a good fuse settings file says so, as a load does.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    LoadFuseFile(fileName);
}

void TMainForm::ChooseStartingProgrammer()
{
    // A programmer read from a settings file is the user's or the administrators' choice.
    if (!FFirstStart)
        return;
    AvrdudeProgrammerProbe = new TAvrdudeProgrammerProbe(this);
    connect(AvrdudeProgrammerProbe, &TAvrdudeProgrammerProbe::probed, this,
        [this] { Guard([this] { StartingProgrammerProbed(); }); });
    AvrdudeProgrammerProbe->start(FAvrdude);
}

void TMainForm::StartingProgrammerProbed()
{
    // Only while the window still shows the choice it started with: once the
    // user picked one or ran avrdude with it, that stays.
    const std::optional<QStringList>& programmers = AvrdudeProgrammerProbe->programmers();
    if (!programmers || programmers->contains(QStringLiteral("pony-stk200")) || FProgrammerTouched || FClosing
        || cbProgrammer->currentIndex() != 0)
        return;
    SelectIndex(cbProgrammer, 1);
    cbProgrammerChange();
}

void TMainForm::cbProgrammerChange()
{
    FModel->setAdapter(AdapterIdAt(cbProgrammer->currentIndex()));
    const QSignalBlocker blocker(cbPort);
    cbPort->clear();
    cbPort->addItems(PortItems(FModel->adapter()));
    cbPort->setCurrentIndex(0);
    FModel->setPortText(cbPort->currentText());
}

// ---------------------------------------------------------------------------
// Port driver check

void TMainForm::CheckPortDriver() { PortDriverCheck->check(); }

bool TMainForm::IsDriverCheckPending() const { return FDriverCheckPending; }

void TMainForm::StartPendingDriverCheck()
{
    if (!FDriverCheckPending)
        return;
    FDriverCheckPending = false;
    DriverCheckLater->stop();
    if (FClosing)
        return;
    Guard([this] { CheckPortDriver(); });
}

void TMainForm::InstallPortDriver() { PortDriverCheck->install(); }

bool TMainForm::DriverOutputContains(const QString& text) const { return PortDriverCheck->outputContains(text); }

void TMainForm::JvCreateProcess2Read(const QString& s, bool startsOnNewLine)
{
    PortDriverCheck->processRead(s, startsOnNewLine);
}

void TMainForm::JvCreateProcess2Terminate(int exitCode) { PortDriverCheck->processTerminated(exitCode); }
